/*
 * Draws raised, sunken and shadowed boxes from plain lines and filled rectangles, leaving the
 * library's current colour changed, so code that draws afterwards must set its own.
 */
#include "ui/frames.h"

#include <cstdint>

#include "platform/graphics_library.h"
#include "ui/palette.h"

namespace {

// Top and left edges in one colour, bottom and right in the other.
void DrawEdges(int x1, int y1, int x2, int y2, int topLeft, int bottomRight) {
    platform::GfxSetColor(topLeft);
    platform::GfxMoveTo(x1, y2);
    platform::GfxLineTo(x1, y1);
    platform::GfxLineTo(x2, y1);
    platform::GfxSetColor(bottomRight);
    platform::GfxMoveTo(x1, y2);
    platform::GfxLineTo(x2, y2);
    platform::GfxLineTo(x2, y1);
}

}  // namespace

void DrawFrame(int x1, int y1, int x2, int y2) {
    DrawEdges(x1, y1, x2, y2, uiColors.light, uiColors.dark);
}

void DrawSunkenFrame(int x1, int y1, int x2, int y2) {
    DrawEdges(x1, y1, x2, y2, uiColors.dark, uiColors.light);
}

void DrawShadow(int x1, int y1, int x2, int y2) {
    static const uint8_t kHalftone[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    platform::GfxSetFillMask(kHalftone);
    platform::GfxSetColor(0);
    // Two strips form an L: one below the box, and one to its right that stops where the first
    // begins.
    platform::GfxRectangle(true, x1 + 5, y2, x2 + 5, y2 + 5);
    platform::GfxRectangle(true, x2, y1 + 5, x2 + 5, y2);
    // The mask is library state; left set, it would stipple later fills.
    platform::GfxSetFillMask(nullptr);
}

void DrawShadowedBox(int x1, int y1, int x2, int y2) {
    // Back to front: the frame must come last, or the fill would paint over it.
    DrawShadow(x1, y1, x2, y2);
    FillArea(x1, y1, x2, y2, uiColors.face);
    DrawFrame(x1, y1, x2, y2);
}

void FillArea(int x1, int y1, int x2, int y2, int colour) {
    platform::GfxSetColor(colour);
    platform::GfxRectangle(true, x1, y1, x2, y2);
}
