// Runs the built program as a process, as a user would, and collects what it printed.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct ProcessResult {
    int exitCode = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
};

struct ProcessOptions {
    std::vector<std::string> args;                         // after the program name
    std::vector<std::pair<std::string, std::string>> env;  // added to a headless base
    std::vector<std::string> unset;                        // taken out of the environment
    std::string workDir;                                   // empty: a fresh temporary one
    std::string script;                                    // TARVIK_SCRIPT contents, if any
    std::string executable;                                // empty: the built program
    int timeoutSeconds = 120;
    bool headless = true;  // false: TARVIK_VIDEO is not set at all
    // Called every few milliseconds while the program runs, with its process id (to meet it
    // with another run, or to kill it).
    std::function<void(int pid)> whileRunning;
};

ProcessResult RunTarvik(const ProcessOptions& options);

// A fresh empty directory under the system's temporary directory, removed when the test
// process ends.
std::string MakeTempDir();
// `name` in a directory of this test process's own: tests running side by side, in one build
// or in several, never share a file.
std::string ScratchPath(const std::string& name);
void WriteTextFile(const std::string& path, const std::string& text);
std::string ReadWholeFile(const std::string& path);
std::string SourcePath(const std::string& relative);
