// The JPEG decoder on arbitrary bytes: the header checks, then every row it will give.
#include "fuzz/picture_decoder_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzPictureDecoder(PictureFormat::Jpeg, data, size);
}
