// Dense optical flow between two grey pictures, from the module that holds OpenCV.
#pragma once

#include <string>
#include <vector>

#include "match/grey_picture.h"

struct FlowField {
    int width = 0;
    int height = 0;
    std::vector<float> d;  // dx, dy of each pixel, row by row
    float Dx(int x, int y) const { return d[2 * (static_cast<size_t>(y) * width + x)]; }
    float Dy(int x, int y) const { return d[2 * (static_cast<size_t>(y) * width + x) + 1]; }
};

// Where each pixel of `from` is seen in `to` (pictures of one size). False with a reason for a
// message when the module or its library is missing or the flow fails.
bool DenseFlow(const GreyPicture& from, const GreyPicture& to, FlowField& flow,
               std::string& reason);
// Threads the flow may use from now on (0: the library's choice; until called, as many as
// TARVIK_THREADS allows); false with a reason as DenseFlow.
bool SetFlowThreads(int threads, std::string& reason);
