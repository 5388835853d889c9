#include "app/start_up.h"

#include "app/command_line.h"
#include "app/program_end.h"
#include "app/settings.h"
#include "image/ems.h"
#include "platform/backend.h"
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

    platform::TextPrintf("TARVIK: %s and %s were accepted, but this build cannot load images yet.\n",
                         settings.leftImagePath.c_str(), settings.rightImagePath.c_str());
    EndProgram(2);
}
