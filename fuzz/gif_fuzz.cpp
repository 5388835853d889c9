// The GIF decoder on arbitrary files: the header checks, then every row it will give.
#include "fuzz/row_decoder_fuzz.h"
#include "image/gif_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzRowDecoder<GifDecoder>(data, size, 1);
}
