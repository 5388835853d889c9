// The EXIF orientation reader on arbitrary bytes: an orientation from 1 to 8, never a crash,
// and the turn it names applied to a small picture keeps every pixel.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/exif_orientation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int orientation = JpegExifOrientation(data, size);
    if (orientation < 1 || orientation > 8) __builtin_trap();
    std::vector<uint8_t> bgr(3 * 5 * 3);
    for (size_t i = 0; i < bgr.size(); ++i) bgr[i] = static_cast<uint8_t>(i);
    int32_t w = 5, h = 3;
    ApplyExifOrientation(orientation, bgr, w, h);
    if (static_cast<size_t>(w) * h * 3 != bgr.size()) __builtin_trap();
    return 0;
}
