// Writing a file all or nothing: the new contents go to a fresh file in the same directory,
// which takes the place of the old one only when every byte was written and the file closed.
#pragma once

#include <cstdio>
#include <string>

namespace platform {

struct Replacement {
    std::FILE* stream = nullptr;  // recorded among the open streams while open
    std::string tempPath;         // a hidden name beside the target
    std::string targetPath;
};

// Opens the new file beside `path` for binary writing; false (nothing created) when the
// directory does not take a new file.
bool BeginReplacement(const std::string& path, Replacement& r);
// Closes the new file. When `written` is true and the close succeeds, the new file is flushed to
// the disk, renamed over the target (keeping an existing target's permissions) and the directory
// flushed, and the result is true; otherwise the new file is removed, the target stays as it was
// and the result is false (also when the directory could not be flushed: the file then holds
// the new bytes, but a power cut may take it back).
bool FinishReplacement(Replacement& r, bool written);

}  // namespace platform
