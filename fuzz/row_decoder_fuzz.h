// A row decoder on arbitrary files: the header checks, then every row it will give.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"

namespace row_decoder_fuzz {
struct Rows {
    int32_t width = 0;  // bytes a row
    int32_t next = 0;
    uint32_t sum = 0;
};

inline void TakeRow(void* context, const uint8_t* row, int32_t r) {
    auto* rows = static_cast<Rows*>(context);
    // Rows come in file order, each whole: touch its first and last byte.
    if (r != rows->next++) __builtin_trap();
    rows->sum += row[0] + row[rows->width - 1];
}
}  // namespace row_decoder_fuzz

template <typename Decoder>
int FuzzRowDecoder(const uint8_t* data, size_t size, int32_t bytesPerPixel) {
    if (!WriteFuzzInput(data, size)) return 0;
    Decoder decoder;
    if (!decoder.Open(FuzzInputPath()).ok()) return 0;
    if (decoder.width <= 0 || decoder.height <= 0) __builtin_trap();
    row_decoder_fuzz::Rows rows;
    rows.width = bytesPerPixel * decoder.width;
    decoder.ReadRows(row_decoder_fuzz::TakeRow, &rows);
    return 0;
}
