// The warp and fade schedules of a frame sequence: how far frame f of T has moved from the first
// mesh to the second, and the percentages of the two warped images in its output.
#pragma once

#include <cstdint>

// d in 0..1, from warpMidpoint.
double WarpFraction(int16_t f, int16_t t);

struct FadePercent {
    int16_t a = 100;  // first warped image
    int16_t b = 0;    // second warped image
};
// From fadeMidpoint; a + b never exceeds 100.
FadePercent FadeWeights(int16_t f, int16_t t);
