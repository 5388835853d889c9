// What the SDL backend's window shows, for tests of the backend under SDL's offscreen driver.
#pragma once

#include <string>

namespace platform {

struct SdlWindowState {
    bool open = false;
    bool shown = false;
    bool cursorHidden = false;
    std::string title;
    int logicalWidth = 0;
    int logicalHeight = 0;
    int presents = 0;
    unsigned centrePixel = 0;  // 0xRRGGBB of the emulated screen's centre as last presented
};

// Only in builds with SDL (TARVIK_HAVE_SDL).
SdlWindowState SdlBackendState();
// Delivers a close-button event to the window, as the window manager would.
void SdlPushCloseEvent();

}  // namespace platform
