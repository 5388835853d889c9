/*
 * Binds SDL2 at run time through dlopen and dlsym. Open fills the table of pointers from the
 * header's function list, so a name added there is looked up here as well; Sdl runs it once and
 * keeps the outcome for the rest of the process, failure included.
 */
#include "platform/sdl_library.h"

#include <dlfcn.h>

namespace platform {

namespace {

SdlLibrary Open(bool& ok, std::string& reason) {
    SdlLibrary library;
    ok = false;
    // Global, as linking it would be: its own plug-ins (video and sound drivers) find it so.
    void* handle = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_GLOBAL);
    if (handle == nullptr) {
        const char* error = dlerror();
        reason = error != nullptr ? error : "libSDL2-2.0.so.0 cannot be opened";
        return library;
    }
    ok = true;
// Each list entry becomes one lookup: Init fills library.Init from "SDL_Init". One miss leaves ok
// false for good.
#define TARVIK_SDL_LOOKUP(name)                                                           \
    library.name = reinterpret_cast<decltype(library.name)>(dlsym(handle, "SDL_" #name)); \
    ok = ok && library.name != nullptr;
    TARVIK_SDL_FUNCTIONS(TARVIK_SDL_LOOKUP)
#undef TARVIK_SDL_LOOKUP
    if (!ok) reason = "libSDL2-2.0.so.0 lacks a function the window needs";
    return library;
}

}  // namespace

const SdlLibrary* Sdl(std::string& reason) {
    static bool ok = false;
    static std::string why;
    // Must follow ok and why, which Open writes through references.
    static const SdlLibrary library = Open(ok, why);
    reason = why;
    return ok ? &library : nullptr;
}

}  // namespace platform
