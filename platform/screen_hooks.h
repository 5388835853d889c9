// What the input side needs from the emulated video adapter: the width of the current mode
// (layout positions of a script are converted with it) and the screen as RGB for `shot`.
// They are the adapter's own unless a test puts others in; a fresh PC has the adapter's.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/video_adapter.h"

namespace platform {

struct ScreenHooks {
    int (*screenWidth)() = VideoLayoutWidth;
    bool (*capture)(std::vector<uint32_t>& pixels, int& width, int& height) = CaptureScreen;
};

void SetScreenHooks(const ScreenHooks& hooks);
int HookedScreenWidth();
bool HookedCapture(std::vector<uint32_t>& pixels, int& width, int& height);

}  // namespace platform
