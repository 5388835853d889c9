// A picture decoder on arbitrary bytes, as every format answers: the header checks, then every
// row it will give. It must answer with rows or a reason, never crash.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/picture_decoder.h"

namespace picture_decoder_fuzz {
struct Rows {
    int32_t bytes = 0;  // bytes a row
    int32_t next = 0;
    uint32_t sum = 0;
};

inline void TakeRow(void* context, const uint8_t* row, int32_t r) {
    auto* rows = static_cast<Rows*>(context);
    // Rows come in file order, each whole: touch its first and last byte.
    if (r != rows->next++) __builtin_trap();
    rows->sum += row[0] + row[rows->bytes - 1];
}
}  // namespace picture_decoder_fuzz

inline int FuzzPictureDecoder(PictureFormat format, const uint8_t* data, size_t size) {
    auto decoder = MakePictureDecoder(format);
    if (!decoder->Open(data, size).ok()) return 0;
    if (decoder->width <= 0 || decoder->height <= 0) __builtin_trap();
    picture_decoder_fuzz::Rows rows;
    rows.bytes = 3 * decoder->width;
    const bool whole = decoder->ReadRows(picture_decoder_fuzz::TakeRow, &rows).ok();
    if (whole && rows.next != decoder->height) __builtin_trap();
    return 0;
}
