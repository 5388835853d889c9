// The adapter's 80x25 text screen: a character and an attribute for every cell, and the cursor,
// written the way the BIOS teletype writes (a new line returns to the first column, the screen
// scrolls up at its foot). The terminal gets the same text as a stream; a window draws this.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
constexpr uint8_t kTextAttribute = 0x07;  // light grey on black, as DOS leaves it

struct TextScreen {
    uint8_t chars[kTextRows][kTextColumns] = {};
    uint8_t attributes[kTextRows][kTextColumns] = {};
    int row = 0;  // the cursor, from 0
    int column = 0;
    TextScreen() { Clear(); }
    void Clear();
    // Row and column from 1, as the program gives them; kept on the screen.
    void MoveTo(int row1, int column1);
    void Write(const char* text);
};

// The adapter's record in the emulated PC (platform/emulated_pc.h).
extern TextScreen& textScreen;

struct ConsoleFont;

// The text screen as 0xRRGGBB pixels: cells of the font's size in the 16 colours of the
// attributes, the cursor (when `cursorOn`) as the two lines at the foot of its cell. Without a
// font every cell is drawn in its background colour.
void DrawTextScreen(const TextScreen& screen, const ConsoleFont* font, bool cursorOn,
                    std::vector<uint32_t>& pixels, int& width, int& height);

}  // namespace platform
