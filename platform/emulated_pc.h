// The emulated PC as one record of device records, created with the process and put back to
// its power-on state whole by ResetEmulatedPc, so that nothing of one run (or one test) leaks
// into the next. Each device keeps its operations in its own file and reaches its record
// through one accessor there. Settings that come from the environment (TARVIK_EMS_PAGES,
// TARVIK_MOUSE, TARVIK_VESA_MODES, TARVIK_BANK_KB, TARVIK_TICKS_START) are read again at the
// first use after a reset.
#pragma once

#include <deque>

#include "platform/dos_files.h"
#include "platform/emm.h"
#include "platform/file_drops.h"
#include "platform/graphics_state.h"
#include "platform/mouse_driver.h"
#include "platform/screen_hooks.h"
#include "platform/script_state.h"
#include "platform/speaker.h"
#include "platform/svga_kit.h"
#include "platform/text_screen.h"
#include "platform/timer.h"
#include "platform/video_adapter.h"

namespace platform {

struct EmulatedPc {
    VideoAdapter video;
    TextScreen text;         // its 80x25 text screen
    GraphicsState graphics;  // the graphics library's pen, window, colours and clip
    FontTable fonts;         // its registered stroke fonts
    SvgaKitState svgaKit;
    emm::Manager emm;
    MouseDevice mouse;
    std::deque<int> keys;        // the BIOS keyboard buffer
    std::deque<FileDrop> drops;  // files dropped on the screen, not yet taken
    ScriptState script;          // the scripted user's progress
    ScreenHooks screenHooks;     // the input side's view of the screen
    SpeakerPorts speaker;
    TickStart timer;
    DosFileTable files;
    bool textMode = true;  // the terminal shows the text screen
    bool quitRequested = false;
};

extern EmulatedPc emulatedPc;

// Power-on: open files are closed and the terminal given back, every device record is fresh,
// and a headless backend (windows available, its clock at zero) shows the screen. A run that
// wants another backend sets it after this.
void ResetEmulatedPc();

}  // namespace platform
