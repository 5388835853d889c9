// The command line on arbitrary words (the bytes split at each NUL, as argv would be): the
// parse answers with settings or a reason, and settings it takes without a reason are in range.
#include <cstdint>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "base/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> words(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            words.emplace_back();
        else
            words.back().push_back(static_cast<char>(data[i]));
    }
    std::string problem;
    if (!ParseCommandWords(words, nullptr, &problem) || !problem.empty()) return 0;
    if (settings.workWidth != -1 && settings.workWidth < 1) __builtin_trap();
    if (settings.workHeight != -1 && settings.workHeight < 1) __builtin_trap();
    if (settings.splinePrecision < 1) __builtin_trap();
    if (settings.videoFps < 1 || settings.videoFps > 60) __builtin_trap();
    if (settings.frames.totalFrames < 1 || settings.frames.totalFrames > 9999) __builtin_trap();
    return 0;
}
