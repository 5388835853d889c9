/*
 * Brings the run to its end through one clean-up, which EndProgram calls itself and
 * InstallProgramEnd also registers with the platform.
 */
#include "app/program_end.h"

#include "image/image_store.h"
#include "platform/dos_files.h"
#include "platform/process.h"

namespace {

int zeroExitCode = 0;

void CleanUp() {
    ReleaseImageStore();
    platform::CloseAllFiles();
}

}  // namespace

void InstallProgramEnd() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    platform::AtProgramEnd(CleanUp);
}

void SetFailureExitCode(int code) {
    zeroExitCode = code;
}

void EndProgram(int exitCode) {
    platform::GuardProgramEnd(exitCode);
    // Only zero is replaced: after SetFailureExitCode(1), EndProgram(0) ends with 1, while
    // EndProgram(7) keeps 7.
    if (exitCode == 0) exitCode = zeroExitCode;
    CleanUp();
    platform::TerminateProgram(exitCode);
}
