#include <gtest/gtest.h>

#include "process_runner.h"

// Without an expanded memory manager the run ends before any image is opened.
TEST(StartUpProcess, NoExpandedMemoryManager) {
    ProcessOptions options;
    options.args = {"MISSING1.TGA", "MISSING2.GIF"};
    options.env = {{"TARVIK_EMS_PAGES", "0"}};
    ProcessResult r = RunTarvik(options);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.out, "Expanded memory not installed.\n");
}
