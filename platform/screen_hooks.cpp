/*
 * Forwards width and capture through function pointers kept in the emulated PC; both are called
 * unchecked, so neither may be null.
 */
#include "platform/screen_hooks.h"

#include "platform/emulated_pc.h"

namespace platform {
namespace {

ScreenHooks& Hooks() {
    return emulatedPc.screenHooks;
}

}  // namespace

void SetScreenHooks(const ScreenHooks& hooks) {
    Hooks() = hooks;
}

int HookedScreenWidth() {
    return Hooks().screenWidth();
}

bool HookedCapture(std::vector<uint32_t>& pixels, int& width, int& height) {
    return Hooks().capture(pixels, width, height);
}

}  // namespace platform
