// The font file reader on arbitrary bytes: a font it takes has a typeface, a cell, and glyphs
// whose points lie in the grid its strokes may use.
#include <cstdint>
#include <string>

#include "platform/font_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::StrokeFont font;
    font = platform::StrokeFont{};
    std::string problem;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!platform::ParseStrokeFont(text, font, problem)) {
        if (problem.empty()) __builtin_trap();
        return 0;
    }
    if (font.typeface.empty() || font.cellHeight <= 0 || font.averageWidth <= 0) __builtin_trap();
    for (const platform::Glyph& g : font.glyphs) {
        if (g.advance < 0) __builtin_trap();
        for (const platform::Stroke& s : g.strokes)
            for (int16_t v : s.points)
                if (v < -1000 || v > 1000) __builtin_trap();
    }
    return 0;
}
