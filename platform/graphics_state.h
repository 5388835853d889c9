// The graphics library's own state, shared by its primitive and font files.
#pragma once

#include <cstdint>

#include "platform/graphics_library.h"

namespace platform {

struct GraphicsState {
    bool window = false;
    double wx1 = 0.0, wy1 = 0.0, wx2 = 1.0, wy2 = 1.0;
    double scaleX = 1.0, scaleY = 1.0;  // pixels per window unit
    int colour = 15;
    WriteMode writeMode = WriteMode::Plain;
    bool solid = true;
    uint8_t fillMask[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    WindowPoint pen;
    int clipX1 = 0, clipY1 = 0, clipX2 = -1, clipY2 = -1;
};

extern GraphicsState graphicsState;

// One pixel in the current colour and write mode, clipped.
void GfxPlot(int x, int y);

}  // namespace platform
