// What the input side needs from the emulated video adapter: the width of the current mode
// (layout positions of a script are converted with it) and the screen as RGB for `shot`.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

struct ScreenHooks {
    int (*screenWidth)() = nullptr;                                         // 640 when unset
    bool (*capture)(std::vector<uint32_t>& pixels, int& width, int& height) = nullptr;
};

void SetScreenHooks(const ScreenHooks& hooks);
int HookedScreenWidth();
bool HookedCapture(std::vector<uint32_t>& pixels, int& width, int& height);

}  // namespace platform
