/*
 * Ends the run through one clean-up: the registered releases run first, then open files are
 * closed. EndProgram calls it directly, and InstallProgramEnd also hands it to the platform.
 */
#include "base/program_end.h"

#include <algorithm>
#include <vector>

#include "platform/dos_files.h"
#include "platform/process.h"

namespace {

int zeroExitCode = 0;

// A static inside the function is built on first use, so registering works even during the
// start-up of other globals.
std::vector<void (*)()>& Releases() {
    static std::vector<void (*)()> releases;
    return releases;
}

void CleanUp() {
    ReleaseRegistered();
    platform::CloseAllFiles();
}

}  // namespace

void InstallProgramEnd() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    platform::AtProgramEnd(CleanUp);
}

void AtEveryEnd(void (*release)()) {
    auto& releases = Releases();
    if (std::find(releases.begin(), releases.end(), release) == releases.end())
        releases.push_back(release);
}

void ReleaseRegistered() {
    // The list is not emptied: OutOfMemory calls this and then reaches it again through
    // EndProgram, so a release must bear being called twice.
    for (auto* release : Releases()) release();
}

void SetFailureExitCode(int code) {
    zeroExitCode = code;
}

void EndProgram(int exitCode) {
    platform::GuardProgramEnd(exitCode);
    if (exitCode == 0) exitCode = zeroExitCode;
    CleanUp();
    platform::TerminateProgram(exitCode);
}
