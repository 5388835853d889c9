// Pictures as the matchers see them: one grey byte a pixel, at the working size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct GreyPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // row by row, top row first
    uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The program's grey of blue, green, red: (30 R + 59 G + 11 B) / 100.
inline uint8_t GreyOf(uint8_t blue, uint8_t green, uint8_t red) {
    return static_cast<uint8_t>((30 * red + 59 * green + 11 * blue) / 100);
}

// A working picture (SlotLeft or SlotRight) read through the store.
GreyPicture GreyFromStore(int slot);
// Pixels of blue, green, red, row by row.
GreyPicture GreyFromBgr(const uint8_t* bgr, int width, int height);
