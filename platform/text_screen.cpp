/*
 * Keeps a grid of characters and attributes with a cursor, and turns it into pixels. Write stores
 * text at the cursor, advances it and scrolls when it leaves the last row, while MoveTo and Clear
 * set the cursor directly. All three leave the cursor inside the grid, which Write relies on when
 * it indexes the arrays. DrawTextScreen only reads the grid and sizes the caller's pixel buffer
 * itself.
 */
#include "platform/text_screen.h"

#include <algorithm>
#include <cstring>

#include "platform/console_font.h"

namespace platform {
namespace {

// The 16 colours of the text attributes, as the VGA's default palette shows them.
constexpr uint32_t kColours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                   0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                   0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

constexpr int kCellWidth = 8;
constexpr int kCellHeightWithoutFont = 16;

}  // namespace

void TextScreen::Clear() {
    std::memset(chars, ' ', sizeof chars);
    std::memset(attributes, kTextAttribute, sizeof attributes);
    row = 0;
    column = 0;
}

void TextScreen::MoveTo(int row1, int column1) {
    row = std::clamp(row1 - 1, 0, kTextRows - 1);
    column = std::clamp(column1 - 1, 0, kTextColumns - 1);
}

void TextScreen::Write(const char* text) {
    auto newLine = [this] {
        column = 0;
        if (++row < kTextRows) return;
        row = kTextRows - 1;
        // Source and destination overlap, so memmove is needed. Rows 1 to 24 (1920 bytes) move up
        // one row, and the last row, where the cursor stays, is then blanked.
        std::memmove(chars[0], chars[1], sizeof chars - sizeof chars[0]);
        std::memmove(attributes[0], attributes[1], sizeof attributes - sizeof attributes[0]);
        std::memset(chars[row], ' ', kTextColumns);
        std::memset(attributes[row], kTextAttribute, kTextColumns);
    };
    for (const char* c = text; *c != '\0'; ++c) {
        switch (*c) {
            case '\n':
                newLine();
                break;
            case '\r':
                column = 0;
                break;
            case '\b':
                if (column > 0) --column;
                break;
            case '\a':
                break;
            default:
                chars[row][column] = static_cast<uint8_t>(*c);
                attributes[row][column] = kTextAttribute;
                // The wrap comes as soon as column 79 is filled, so the column never rests at 80.
                // Exactly 80 characters followed by '\n' therefore leave an empty row.
                if (++column == kTextColumns) newLine();
                break;
        }
    }
}

void DrawTextScreen(const TextScreen& screen, const ConsoleFont* font, bool cursorOn,
                    std::vector<uint32_t>& pixels, int& width, int& height) {
    const int cellHeight = font != nullptr ? font->height : kCellHeightWithoutFont;
    width = kTextColumns * kCellWidth;
    height = kTextRows * cellHeight;
    pixels.assign(static_cast<size_t>(width) * height, 0);
    for (int r = 0; r < kTextRows; ++r)
        for (int c = 0; c < kTextColumns; ++c) {
            const uint8_t a = screen.attributes[r][c];
            // The low four bits choose the foreground and bits 4 to 6 the background; bit 7 is
            // ignored. Attribute 07h gives colour 7 on colour 0.
            const uint32_t fg = kColours[a & 0x0F], bg = kColours[(a >> 4) & 0x07];
            const uint8_t* glyph = font != nullptr ? font->Glyph(screen.chars[r][c]) : nullptr;
            const bool cursor = cursorOn && r == screen.row && c == screen.column;
            for (int y = 0; y < cellHeight; ++y) {
                const uint8_t bits = glyph != nullptr ? glyph[y] : 0;
                const bool underline = cursor && y >= cellHeight - 3 && y < cellHeight - 1;
                uint32_t* out = pixels.data() + static_cast<size_t>(r * cellHeight + y) * width +
                                c * kCellWidth;
                for (int x = 0; x < kCellWidth; ++x)
                    out[x] = underline || (bits & (0x80 >> x)) != 0 ? fg : bg;
            }
        }
}

}  // namespace platform
