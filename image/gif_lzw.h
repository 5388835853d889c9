// The variable-length-code LZW decoder of GIF image data, with minimum code size 8.
#pragma once

#include <cstdint>

#include "image/byte_input.h"

// Reads codes least significant bit first from the data sub-blocks (a length byte of 1 to 255,
// then that many bytes). The zero-length block that ends the data, or the end of the file,
// ends the codes: a read past it fails instead of reusing old block bytes. The sub-blocks'
// bytes are gathered into one run, from which the codes are taken through a bit accumulator.
struct GifBitReader {
    static constexpr size_t kDataBytes = 1 << 15;

    ByteInput* in = nullptr;
    uint8_t data[kDataBytes] = {};
    size_t pos = 0;      // next byte of `data`
    size_t end = 0;      // bytes in `data`
    int blockLeft = 0;   // bytes of the current sub-block not yet gathered
    bool ended = false;  // the terminator or the end of the file was reached
    uint64_t bits = 0;   // not yet used bits, the next one lowest
    int bitCount = 0;
};

// The next code of n bits, or -1 when the data has ended.
int ReadGifCode(GifBitReader& bits, int n);

// Where the decoder puts the pixel indices: one row of the source width, handed on to
// `complete` when it is full. Pixels beyond the last row are dropped.
struct GifRows {
    uint8_t* indices = nullptr;  // one row
    int32_t width = 0;
    int32_t height = 0;
    int32_t column = 0;
    int32_t row = 0;  // rows completed so far
    void (*complete)(void* context, const uint8_t* indices, int32_t row) = nullptr;
    void* context = nullptr;
};

enum class LzwResult {
    EndCode,    // the end code was read
    DataEnded,  // the data ended before the end code
    Damaged,    // a string longer than any table can hold: codes no valid stream contains
};

constexpr int kLzwTableEntries = 4097;

// Decodes codes until the end code. The prefix, suffix and stack tables (kLzwTableEntries
// entries each) are the caller's.
LzwResult DecodeLzw(GifBitReader& bits, uint16_t* prefix, uint8_t* suffix, uint8_t* stack,
                    GifRows& rows);
