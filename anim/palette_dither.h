// A frame put into its palette with error diffusion, as a GIF holds it.
#pragma once

#include <cstdint>

// Maps the width x height frame `bgr` (blue, green, red, top row first) to the nearest of the
// `colours` red, green, blue triples of `rgb`, one index a pixel into `indices`. The error of
// each pixel goes on to its neighbours (Floyd and Steinberg's weights, rows in alternate
// directions) at three quarters of its strength and at most 24 levels, which keeps smooth
// gradients free of bands without the noise that full diffusion sows. Integer arithmetic alone:
// the same frame gives the same indices on any machine and thread.
void DitherToPalette(const uint8_t* bgr, int width, int height, const uint8_t* rgb, int colours,
                     uint8_t* indices);
