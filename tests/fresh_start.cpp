// Every test starts on a freshly powered-on PC and a fresh run of the program, in the directory
// and with the TARVIK_ settings the process started with, whatever ran before it in this
// process: a test that runs after others must see the same start as one that runs alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/run_state.h"
#include "platform/emulated_pc.h"

extern char** environ;

namespace {

using Variables = std::vector<std::pair<std::string, std::string>>;

Variables TarvikVariables() {
    Variables found;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "TARVIK_", 7) != 0) continue;
        const char* equals = std::strchr(*e, '=');
        if (equals == nullptr) continue;
        found.emplace_back(std::string(*e, static_cast<size_t>(equals - *e)),
                           std::string(equals + 1));
    }
    return found;
}

class FreshStart : public testing::EmptyTestEventListener {
  public:
    void OnTestStart(const testing::TestInfo&) override {
        if (!directory_.empty() && chdir(directory_.c_str()) != 0)
            ADD_FAILURE() << "cannot return to " << directory_;
        for (const auto& v : TarvikVariables()) unsetenv(v.first.c_str());
        for (const auto& v : atStart_) setenv(v.first.c_str(), v.second.c_str(), 1);
        ResetRunState();
        platform::ResetEmulatedPc();
    }

  private:
    static std::string WorkingDirectory() {
        char buffer[4096];
        return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
    }

    Variables atStart_ = TarvikVariables();
    std::string directory_ = WorkingDirectory();
};

[[maybe_unused]] const bool installed = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new FreshStart);
    return true;
}();

}  // namespace
