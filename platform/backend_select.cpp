/*
 * Holds the process's one backend in a function-local static and fills it on demand.
 * CurrentBackend() runs SelectBackend() when the slot is empty, while ChosenBackend() only looks
 * and may give nullptr. When CreateSdlBackend() gives none, a headless backend created with no
 * windows available takes its place.
 */
#include <cstdio>

#include "platform/backend.h"
#include "platform/environment.h"

namespace platform {
namespace {

std::unique_ptr<Backend>& Slot() {
    static std::unique_ptr<Backend> backend;
    return backend;
}

}  // namespace

void SetBackend(std::unique_ptr<Backend> backend) {
    // The move destroys the backend held before, so references from an earlier CurrentBackend()
    // end here.
    Slot() = std::move(backend);
}

void SelectBackend() {
    std::string name = EnvText("TARVIK_VIDEO", "sdl");
    if (name == "headless") {
        SetBackend(CreateHeadlessBackend(true));
        return;
    }
    if (name != "sdl")
        std::fprintf(stderr, "tarvik: TARVIK_VIDEO=%s is not a backend; using sdl\n", name.c_str());
    std::unique_ptr<Backend> sdl = CreateSdlBackend();
    // Without SDL no window can open: the adapter then offers no graphics mode.
    SetBackend(sdl ? std::move(sdl) : CreateHeadlessBackend(false, SdlUnavailableCause()));
}

Backend& CurrentBackend() {
    if (!Slot()) SelectBackend();
    return *Slot();
}

Backend* ChosenBackend() {
    return Slot().get();
}

bool IsHeadless() {
    return std::string(CurrentBackend().Name()) == "headless";
}

#ifndef TARVIK_HAVE_SDL
std::unique_ptr<Backend> CreateSdlBackend() {
    return nullptr;
}

std::string SdlUnavailableCause() {
    return {};
}
#endif

}  // namespace platform
