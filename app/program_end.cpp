#include "app/program_end.h"

#include "image/image_store.h"
#include "platform/dos_files.h"
#include "platform/process.h"

namespace {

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

void EndProgram(int exitCode) {
    platform::GuardProgramEnd(exitCode);
    CleanUp();
    platform::TerminateProgram(exitCode);
}
