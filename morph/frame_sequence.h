// The "Kivo!" command: the numbered frames of a morph or warp, written as TGA files, and
// optionally the FLI animation made from them.
#pragma once

#include <cstdint>

// The frame being produced, counted from 0 (frame number currentFrame + 1). The preview sets
// and reads it too.
extern int16_t currentFrame;

// Runs the whole sequence; returns when done, aborted with Esc, or declined: true when every
// frame and every animation asked for was made.
bool RunSequence();

// Cells between progress bar updates while warping: (rows x cols) div 5, at least 1.
int ProgressPeriod(int rows, int cols);
// The bar width for the pixels done so far: trunc(done / total x 256), at most 256.
int ProgressWidth(uint32_t done, uint32_t total);
