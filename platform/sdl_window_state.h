// What the SDL backend's window shows and where, for tests of the backend.
#pragma once

#include <string>

namespace platform {

struct SdlWindowState {
    bool open = false;
    bool shown = false;
    bool cursorHidden = false;
    bool textMode = false;  // it draws the text screen
    std::string title;
    int logicalWidth = 0;
    int logicalHeight = 0;
    int windowX = 0;  // the window's drawable area on the host's screen
    int windowY = 0;
    int windowWidth = 0;
    int windowHeight = 0;
    int viewX = 0;  // where the emulated screen is drawn in it
    int viewY = 0;
    int viewWidth = 0;
    int viewHeight = 0;
    int presents = 0;
    int mouseMotions = 0;      // pointer movements the window has taken
    int drops = 0;             // drops of files it has taken
    unsigned centrePixel = 0;  // 0xRRGGBB of the emulated screen's centre as last presented
};

// Only in builds with SDL (TARVIK_HAVE_SDL).
SdlWindowState SdlBackendState();
// Delivers a close-button event to the window, as the window manager would.
void SdlPushCloseEvent();
// Delivers a drop of the file at `path` on the window, as a file manager's drag would.
void SdlPushDrop(const char* path);
// Delivers a press of the key SDL names so ("Escape", "Return", "A").
void SdlPushKey(const char* name);

}  // namespace platform
