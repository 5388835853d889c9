// The PNG decoder on arbitrary bytes: it must answer with a picture or a reason, never crash.
#include <cstddef>
#include <cstdint>

#include "image/decoded_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DecodedPicture picture = DecodePng(data, size);
    if (picture.ok && picture.bgr.size() != 3 * static_cast<size_t>(picture.width) * picture.height)
        __builtin_trap();
    return 0;
}
