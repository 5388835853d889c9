// The graphics library's own state, shared by its primitive and font files.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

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

// Stroke fonts (their file format is described in graphics_fonts.cpp).
struct Stroke {
    std::vector<int16_t> points;  // x, y pairs
};

struct Glyph {
    bool present = false;
    int advance = 0;
    std::vector<Stroke> strokes;
};

struct StrokeFont {
    std::string path;  // as registered
    std::string typeface;
    int cellHeight = 0;
    int averageWidth = 0;
    Glyph glyphs[256];
};

struct SelectedFont {
    const StrokeFont* font = nullptr;
    double scaleX = 1.0;
    double scaleY = 1.0;
};

struct FontTable {
    std::deque<StrokeFont> fonts;  // a deque keeps the selected font where it is as more come
    SelectedFont selected;
};

// The library's records in the emulated PC (platform/emulated_pc.h).
extern GraphicsState& graphicsState;

// One pixel in the current colour and write mode, clipped.
void GfxPlot(int x, int y);

}  // namespace platform
