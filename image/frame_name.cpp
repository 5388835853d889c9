#include "image/frame_name.h"

#include "platform/dos_directory.h"

std::string JoinPath(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    if (directory.back() == platform::kPathSeparator) return directory + name;
    return directory + platform::kPathSeparator + name;
}

std::string FrameFileName(const std::string& directory, const std::string& prefix, int frame) {
    // The number follows the whole prefix in at least four digits. A number of five digits
    // widens the field rather than overwriting the prefix's end, which would let two frames
    // share a name (prefix "A1": frame 10001 and frame 1 would both be A10001.tga).
    std::string digits = std::to_string(frame);
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    return JoinPath(directory, prefix + digits + ".tga");
}
