// A console font of the Linux console's PSF formats (version 1 and 2, gzip-compressed or not):
// 8-pixel-wide glyphs of one height, found by their Unicode table when the file has one.
// Debian's console-setup-linux ships such fonts of the VGA's own 8x16 shapes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct ConsoleFont {
    int height = 0;
    int glyphCount = 0;
    std::vector<uint8_t> glyphs;  // height bytes a glyph, bit 7 the leftmost pixel
    int16_t byCode[256] = {};     // the glyph of each character code, -1 for none
    // The rows of the character's glyph, or of '?' for a character the font lacks; nullptr
    // when it has neither.
    const uint8_t* Glyph(uint8_t code) const;
};

// The font in the bytes of a PSF file (not compressed); false with the reason when they are none.
bool ParseConsoleFont(const uint8_t* bytes, size_t size, ConsoleFont& font, std::string& error);
// A PSF file, gzip-compressed or not.
bool LoadConsoleFont(const std::string& path, ConsoleFont& font, std::string& error);
// The font the window draws text mode with: TARVIK_CONSOLE_FONT when set, else the first of
// Debian's VGA fonts found. Looked for once; nullptr when there is none.
const ConsoleFont* WindowConsoleFont();

}  // namespace platform
