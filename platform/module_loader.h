// Heavy outside libraries (FFmpeg, OpenCV, dlib) live in modules of ours that are opened only
// when a command needs them, so that a plain start loads none of them and a missing library is
// a message for that command alone.
#pragma once

#include <string>

namespace platform {

// Opens the module `tarvik_NAME.so` (beside the executable in a build tree, or in the
// installation's module directory) and returns the address of its entry `SYMBOL`. A module
// is opened once and stays open. nullptr with the reason (the loader's own text, naming the
// missing file or library) when it cannot be opened or holds no such entry.
void* ModuleEntry(const char* name, const char* symbol, std::string& reason);

}  // namespace platform
