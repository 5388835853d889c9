#include "app/start_up.h"

#include "app/command_line.h"
#include "app/program_end.h"
#include "app/settings.h"
#include "image/ems.h"
#include "image/image_loading.h"
#include "image/image_store.h"
#include "platform/backend.h"
#include "platform/dos_directory.h"
#include "platform/script.h"
#include "platform/terminal.h"

void StartUp(int argc, char** argv) {
    InstallProgramEnd();
    platform::SelectBackend();
    platform::LoadScriptFromEnvironment();

    ParseCommandLine(argc, argv, nullptr);

    if (!EmsInstalled()) {
        platform::TextPrint("Expanded memory not installed.\n");
        EndProgram(1);
    }

    settings.outputDir = platform::CurrentDirectory();
    settings.meshDir = settings.outputDir;
    LoadImages(settings.leftImagePath, settings.rightImagePath);
    FillRowStartTable();

    platform::TextPrint(
        "TARVIK: the images are loaded; the interactive screen is not available "
        "in this build yet.\n");
    EndProgram(0);
}
