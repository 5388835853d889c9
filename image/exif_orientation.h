// The orientation a camera recorded in a JPEG's EXIF block (tag 0112h of the first image
// directory), and the turn that shows the picture as viewers do. Our own small reader over the
// file's bytes: one tag is all we need, so no library is worth its weight, and a fuzz target
// feeds it arbitrary bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// 1 to 8 as EXIF numbers them; 1 (as stored) when the file has no EXIF block, no orientation
// tag, or one out of range.
int JpegExifOrientation(const uint8_t* data, size_t size);

// Turns a picture of width x height blue, green, red pixels, top row first, by orientation
// 2 to 8 (mirrored, turned or both, as EXIF defines them); width and height become those of
// the turned picture. Orientation 1 and any other value leave it as it is.
void ApplyExifOrientation(int orientation, std::vector<uint8_t>& bgr, int32_t& width,
                          int32_t& height);
