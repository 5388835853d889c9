/*
 * Starts a program in a forked child with its own working directory and environment, waits for it
 * up to a deadline, and hands back its exit code and what it printed. The child's two output
 * streams go to files in the run's directory, which the parent reads once the child has ended, so
 * a long output cannot block on a full pipe. Directories made here are recorded in one
 * process-wide list, whose destruction at exit removes them.
 */
#include "process_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// The directories made for this test process, removed when it ends: a test keeps its files
// for as long as it runs and leaves nothing behind. A death test's forked child inherits the
// list but not the directories: only the process that made them removes them.
struct MadeDirs {
    std::vector<std::string> paths;
    pid_t owner = getpid();
    ~MadeDirs() {
        if (getpid() != owner) return;
        for (const std::string& path : paths) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
};

// Built at the first call, so the owner is the process that first asks for a directory.
MadeDirs& Made() {
    static MadeDirs made;
    return made;
}

}  // namespace

std::string MakeTempDir() {
    // mkdtemp writes the final name over the X's in place, hence a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvik-test-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    if (made == nullptr) return std::string();
    Made().paths.emplace_back(made);
    return Made().paths.back();
}

std::string ScratchPath(const std::string& name) {
    // Made once, so the same name gives the same path throughout the process.
    static const std::string dir = MakeTempDir();
    return dir + "/" + name;
}

void WriteTextFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string SourcePath(const std::string& relative) {
    return std::string(TARVIK_SOURCE_DIR) + "/" + relative;
}

ProcessResult RunTarvik(const ProcessOptions& options) {
    std::string dir = options.workDir.empty() ? MakeTempDir() : options.workDir;
    std::string outPath = dir + "/.stdout";
    std::string errPath = dir + "/.stderr";
    std::vector<std::pair<std::string, std::string>> env;
    if (options.headless) env.emplace_back("TARVIK_VIDEO", "headless");
    if (!options.script.empty()) {
        WriteTextFile(dir + "/.script", options.script);
        env.emplace_back("TARVIK_SCRIPT", dir + "/.script");
    }
    // The meshes kept at the end go to the run's own state directory, never the user's.
    env.emplace_back("XDG_STATE_HOME", dir + "/.state");
    // The caller's entries come last and setenv overwrites, so they win over the defaults above.
    for (const auto& e : options.env) env.push_back(e);

    pid_t pid = fork();
    if (pid == 0) {
        // _exit skips the destructors and stdio buffers inherited from the test process.
        if (chdir(dir.c_str()) != 0) _exit(126);
        int in = open("/dev/null", O_RDONLY);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // Cleared before the run's own values are set, so settings of the developer's shell do not
        // leak in.
        for (const char* name :
             {"TARVIK_VIDEO", "TARVIK_SCRIPT", "TARVIK_EMS_PAGES", "TARVIK_VESA_MODES",
              "TARVIK_BANK_KB", "TARVIK_MOUSE", "TARVIK_FPU", "TARVIK_EVENT_LOG"})
            unsetenv(name);
        for (const auto& name : options.unset) unsetenv(name.c_str());
        for (const auto& e : env) setenv(e.first.c_str(), e.second.c_str(), 1);
        std::vector<char*> argv;
        std::string exe = options.executable.empty() ? std::string(TARVIK_EXE) : options.executable;
        argv.push_back(exe.data());
        std::vector<std::string> args = options.args;
        // argv points into exe and args, which must stay unchanged until execv.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    ProcessResult result;
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
    for (;;) {
        // WNOHANG returns 0 while the child still runs.
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (options.whileRunning) options.whileRunning(pid);
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Reaps the killed child; death by signal leaves exitCode at -1.
            waitpid(pid, &status, 0);
            result.err = "(killed after the timeout)\n";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    result.out = ReadWholeFile(outPath);
    // Appended, so the timeout note stays in front.
    result.err += ReadWholeFile(errPath);
    return result;
}
