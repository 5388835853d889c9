// An in-process test that reaches the end of the program would exit, and its process would
// count as passed. The guard turns that end into a failure of the test, except in a death
// test's child, where ending is what is tested (subprocess tests run the real program).
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/process.h"

namespace {

void RefuseEnd(int exitCode) {
    if (testing::internal::InDeathTestChild()) return;
    throw std::runtime_error("the program end (exit code " + std::to_string(exitCode) +
                             ") was reached inside an in-process test");
}

const bool installed = (platform::SetProgramEndGuard(RefuseEnd), true);

}  // namespace

TEST(ProgramEndGuard, AnEndInsideATestFailsIt) {
    ASSERT_TRUE(installed);
    EXPECT_THROW(platform::TerminateProgram(0), std::runtime_error);
    EXPECT_EXIT(platform::TerminateProgram(4), testing::ExitedWithCode(4), "");
}
