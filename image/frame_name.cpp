#include "image/frame_name.h"

#include "platform/dos_directory.h"

std::string JoinPath(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    if (directory.back() == platform::kPathSeparator) return directory + name;
    return directory + platform::kPathSeparator + name;
}

std::string FrameFileName(const std::string& directory, const std::string& prefix, int frame) {
    std::string name = prefix + "0000";
    std::string digits = std::to_string(frame);
    // The field is not widened: extra digits overwrite the prefix from its end.
    size_t end = name.size();
    size_t start = digits.size() <= end ? end - digits.size() : 0;
    name.replace(start, end - start, digits.substr(digits.size() - (end - start)));
    return JoinPath(directory, name + ".tga");
}
