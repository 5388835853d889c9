// The variable-length-code LZW decoder of GIF image data, with minimum code size 8.
#pragma once

#include <cstdint>

#include "image/input_file.h"

// Reads codes least significant bit first from the data sub-blocks (a length byte of 1 to 255,
// then that many bytes). The zero-length block that ends the data, or the end of the file,
// ends the codes: a read past it fails instead of reusing old block bytes.
struct GifBitReader {
    InputFile* in = nullptr;
    uint8_t block[255] = {};
    int bytesLeft = 0;  // in the current sub-block
    int next = 0;       // index of the next block byte
    uint8_t current = 0;
    int bitsLeft = 0;   // bits of `current` not yet used
};

// The next code of n bits, or -1 when the data has ended.
int ReadGifCode(GifBitReader& bits, int n);

// Collects decoded pixel indices into rows of the source width and hands on each row when it
// is complete. Pixels beyond the last row are dropped.
struct GifRows {
    uint8_t* indices = nullptr;  // one row
    int32_t width = 0;
    int32_t height = 0;
    int32_t column = 0;
    int32_t row = 0;  // rows completed so far
    void (*complete)(void* context, const uint8_t* indices, int32_t row) = nullptr;
    void* context = nullptr;

    void Pixel(uint8_t index) {
        if (row >= height) return;
        indices[column] = index;
        if (++column == width) {
            complete(context, indices, row);
            ++row;
            column = 0;
        }
    }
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
