// The GIF decoder on arbitrary files: the header checks, then every row it will give.
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "image/gif_decoder.h"

namespace {
struct Rows {
    int32_t width = 0;  // bytes a row
    int32_t next = 0;
    uint32_t sum = 0;
};

void TakeRow(void* context, const uint8_t* row, int32_t r) {
    auto* rows = static_cast<Rows*>(context);
    // Rows come in file order, each whole: touch its first and last byte.
    if (r != rows->next++) __builtin_trap();
    rows->sum += row[0] + row[rows->width - 1];
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!WriteFuzzInput(data, size)) return 0;
    GifDecoder decoder;
    if (!decoder.Open(FuzzInputPath()).ok()) return 0;
    if (decoder.width <= 0 || decoder.height <= 0) __builtin_trap();
    Rows rows;
    rows.width = decoder.width;  // bytes a row
    decoder.ReadRows(TakeRow, &rows);
    return 0;
}
