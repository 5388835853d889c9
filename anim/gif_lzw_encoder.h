// GIF's variable-length-code LZW for 8-bit pixel indices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Appends the image data of `count` indices to `out`: the minimum code size (8), the codes in
// data sub-blocks of up to 255 bytes, and the empty block that ends them. A full table of 4096
// codes is cleared and begun again.
void AppendGifLzw(const uint8_t* indices, size_t count, std::vector<uint8_t>& out);
