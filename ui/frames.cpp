#include "ui/frames.h"

#include <cstdint>

#include "platform/graphics_library.h"
#include "ui/palette.h"

void DrawFrame(int x1, int y1, int x2, int y2) {
    platform::GfxSetColor(uiColors.light);
    platform::GfxMoveTo(x1, y2);
    platform::GfxLineTo(x1, y1);
    platform::GfxLineTo(x2, y1);
    platform::GfxSetColor(uiColors.dark);
    platform::GfxMoveTo(x1, y2);
    platform::GfxLineTo(x2, y2);
    platform::GfxLineTo(x2, y1);
}

void DrawSunkenFrame(int x1, int y1, int x2, int y2) {
    platform::GfxSetColor(uiColors.dark);
    platform::GfxMoveTo(x1, y2);
    platform::GfxLineTo(x1, y1);
    platform::GfxLineTo(x2, y1);
    platform::GfxSetColor(uiColors.light);
    platform::GfxMoveTo(x1, y2);
    platform::GfxLineTo(x2, y2);
    platform::GfxLineTo(x2, y1);
}

void DrawShadow(int x1, int y1, int x2, int y2) {
    static const uint8_t kHalftone[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    platform::GfxSetFillMask(kHalftone);
    platform::GfxSetColor(0);
    platform::GfxRectangle(true, x1 + 5, y2, x2 + 5, y2 + 5);
    platform::GfxRectangle(true, x2, y1 + 5, x2 + 5, y2);
    platform::GfxSetFillMask(nullptr);
}

void FillArea(int x1, int y1, int x2, int y2, int colour) {
    platform::GfxSetColor(colour);
    platform::GfxRectangle(true, x1, y1, x2, y2);
}
