#include "app/start_up.h"

#include <cstdio>

#include "app/command_line.h"
#include "app/main_loop.h"
#include "app/picture_drop.h"
#include "app/render_at_once.h"
#include "app/run_state.h"
#include "base/exit_codes.h"
#include "base/out_of_memory.h"
#include "base/program_end.h"
#include "base/settings.h"
#include "base/text_mode.h"
#include "mesh/mesh_model.h"
#include "platform/backend.h"
#include "platform/dos_directory.h"
#include "platform/emulated_pc.h"
#include "platform/mouse_driver.h"
#include "platform/script.h"
#include "platform/setting_rules.h"
#include "platform/terminal.h"
#include "ui/edit_marks.h"
#include "ui/fonts.h"
#include "ui/main_screen.h"
#include "ui/pointer.h"
#include "ui/sequence_screens.h"
#include "ui/video_modes.h"

namespace {

// Each mode word is set once before the slow loading, to prove that it works.
void TestMode(const std::string& word) {
    SetVideoMode(word);
}

}  // namespace

void StartUp(int argc, char** argv) {
    ResetRunState();
    platform::ResetEmulatedPc();
    InstallProgramEnd();
    InstallOutOfMemoryHandler();
    // A mistyped setting of ours is refused before anything runs with a value it did not ask for.
    if (const std::string problem = platform::MalformedSetting(); !problem.empty()) {
        std::fprintf(stderr, "tarvik: %s\n", problem.c_str());
        EndProgram(kExitStartUp);
    }
    if (PrintInfoIfAsked(argc, argv)) EndProgram(kExitQuit);
    // "/K" renders with no window: no backend that could open one, and no video mode tried.
    const bool atOnce = HasRenderAtOnceWord(argc, argv);
    if (atOnce)
        platform::SetBackend(platform::CreateTerminalBackend());
    else
        platform::SelectBackend();
    platform::LoadScriptFromEnvironment();
    if (!atOnce) platform::CurrentBackend().ShowTextFromStart();

    ParseCommandLine(argc, argv, atOnce ? nullptr : TestMode);
    if (atOnce) RenderAtOnce();
    if (!settings.modeWord.empty())
        ReturnToTextMode();
    else
        settings.mode256 = static_cast<int16_t>(ProbeVesa());

    RequireExpandedMemory();
    // Everything on the screen is done with the mouse: without one, say so before the slow
    // loading rather than show a screen nothing can be done on.
    if (!platform::MouseDriverPresent()) {
        platform::TextPrint("Mouse driver not installed: TARVIK is worked with a mouse.\n");
        EndProgram(kExitStartUp);
    }

    LoadStartInputs();

    bool modeSet = false;
    for (size_t i = 2; i < commandWords.size(); ++i) {
        if (!IsModeWord(commandWords[i])) continue;
        SetVideoMode(commandWords[i]);
        modeSet = true;
    }
    if (!modeSet) SetVideoMode("");
    if (settings.mode256) settings.bankGranularity = ReadModeInfo() * 1024;

    RegisterFonts();
    ResetMeshes();
    ClearHistory();
    FillButtonGroups();
    InstallSequenceDisplay();
    editMarks.handles = settings.startWithHandles != 0;
    DrawMainScreen();
    ShowPictureNames();
    StartMouse();
    if (!settings.mode256) settings.warpEffects = 0;
    ApplyStartOptions();
    RunMainLoop();
}
