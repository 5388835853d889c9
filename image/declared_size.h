// The largest picture a file's bytes can hold, format by format. A header may declare any size;
// the pixel memory is taken only for a size the rest of the file could fill, so a tiny damaged
// file is refused as damaged before it can ask for gigabytes. Each bound follows from the
// densest coding the format allows, so no real picture, however flat, is ever refused.
#pragma once

#include <cstddef>
#include <cstdint>

// PNG: deflate turns a byte into at most 1032 (a 258-byte match in two one-bit codes); the
// picture's packed samples are at least width x height x bitsPerPixel / 8 bytes.
bool PngCanHold(size_t fileBytes, uint32_t width, uint32_t height, int bitsPerPixel);

// JPEG, progressive: the first DC scan gives every 8 x 8 block of luma a Huffman code of at
// least one bit, so a byte holds at most 512 pixels. Arithmetic coding has no such floor: once
// its data ends the rest decodes as flat, and libjpeg-turbo codes 8000 x 8000 flat pixels in
// 493 bytes, so any size is one its bytes can hold; libjpeg's memory limit and what memory can
// be had bound it. (A sequential JPEG is decoded into memory that grows with the rows its data
// gives.)
bool JpegProgressiveCanHold(size_t fileBytes, int64_t pixels, bool arithmetic);

// TGA, the bytes after the header and identification field: 3 a pixel uncompressed; with
// run-length packets, which do not run on into the next row, at least one 4-byte packet for
// every 128 pixels of each row.
bool TgaCanHold(size_t dataBytes, int32_t width, int32_t height, bool runLength);

// GIF, the bytes after the minimum code size: every LZW code takes at least 9 bits, and the
// k-th code after a clear gives at most k + 1 pixels, never more than the table's 4097.
bool GifCanHold(size_t dataBytes, int64_t pixels);
