// A frame as the H.264 encoder takes it: 4:2:0 in BT.601 limited range, planes Y, U, V one after
// the other, each side rounded up to even (the last column or row repeated). Made on the thread
// that rendered the frame, so that the encoder's own thread only encodes.
#pragma once

#include <cstddef>
#include <cstdint>

// Bytes of such a frame of width x height.
size_t YuvFrameBytes(int width, int height);
// `bottomUp` is the frame as its TGA file holds it: blue, green, red, bottom row first.
void BgrToYuvFrame(const uint8_t* bottomUp, int width, int height, uint8_t* yuv);
