// SDL2 is opened when the window's backend is made, not when the program starts: a render from
// a shell and a headless run show no window, and SDL2 brings some fifty libraries (sound
// servers, X11, Wayland) whose loading would be most of a short run's start.
#pragma once

#include <SDL.h>

#include <string>

namespace platform {

// The SDL functions the backend calls.
// clang-format off
#define TARVIK_SDL_FUNCTIONS(X) \
    X(CloseAudioDevice) X(CreateRenderer) X(CreateTexture) X(CreateWindow) X(Delay) \
    X(DestroyRenderer) X(DestroyTexture) X(DestroyWindow) X(free) \
    X(GetCurrentVideoDriver) X(GetDisplayBounds) X(GetDisplayUsableBounds) \
    X(GetError) X(GetGlobalMouseState) X(GetKeyFromName) X(GetNumVideoDisplays) \
    X(GetPerformanceCounter) X(GetPerformanceFrequency) X(GetRendererOutputSize) \
    X(GetTicks) X(GetWindowBordersSize) X(GetWindowPosition) X(GetWindowSize) \
    X(GetWindowTitle) X(Init) X(InitSubSystem) X(OpenAudioDevice) \
    X(PauseAudioDevice) X(PeepEvents) X(PollEvent) X(PumpEvents) X(PushEvent) \
    X(Quit) X(QuitSubSystem) X(RaiseWindow) X(RenderClear) X(RenderCopy) \
    X(RenderPresent) X(SetHint) X(SetRenderDrawColor) X(SetTextureScaleMode) \
    X(SetWindowPosition) X(SetWindowSize) X(SetWindowTitle) X(ShowCursor) \
    X(ShowWindow) X(StartTextInput) X(strdup) X(UpdateTexture) X(WaitEventTimeout)
// clang-format on

struct SdlLibrary {
#define TARVIK_SDL_POINTER(name) decltype(&::SDL_##name) name = nullptr;
    TARVIK_SDL_FUNCTIONS(TARVIK_SDL_POINTER)
#undef TARVIK_SDL_POINTER
};

// SDL2's functions, the library opened at the first call; nullptr when it cannot be opened or
// lacks one of them, with the loader's reason in `reason`.
const SdlLibrary* Sdl(std::string& reason);

}  // namespace platform
