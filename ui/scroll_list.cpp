/*
 * Scrolls a rectangular list region by one line and fills the strip that opens up. The corners
 * arrive in layout units and are turned into pixels first, after which all the work is done in
 * pixels. In the 256-colour modes single pixel rows are copied through ReadScreenRun and
 * WriteScreenRun; in the 16-colour mode whole line-high bands go through the graphics library.
 */
#include "ui/scroll_list.h"

#include <cstdint>

#include "base/out_of_memory.h"
#include "base/settings.h"
#include "platform/dos_heap.h"
#include "platform/graphics_library.h"
#include "ui/video_modes.h"

// The 18-unit layout line at each screen width: at 800 it is 18 x 1.25 = 22.5, taken as 22, and at
// 1024 it is 18 x 1.6 = 28.8, taken as 29.
int ScrollStepPixels() {
    switch (settings.screenWidth) {
        case 1024:
            return 29;
        case 800:
            return 22;
        default:
            return 18;
    }
}

namespace {

void FillPixels(int x1, int y1, int x2, int y2, int fill) {
    platform::GfxSetColor(fill);
    platform::GfxRectanglePixels(true, x1, y1, x2, y2);
}

}  // namespace

void ScrollList(int x1, int y1, int x2, int y2, int step, int fill) {
    int X1 = LayoutToPixel(x1), Y1 = LayoutToPixel(y1), X2 = LayoutToPixel(x2),
        Y2 = LayoutToPixel(y2);
    int s = ScrollStepPixels();
    // Only the sign of step counts; the distance comes from ScrollStepPixels.
    bool down = step > 0;
    int n = X2 - X1 + 1;
    if (settings.mode256) {
        auto* row = static_cast<uint8_t*>(platform::FarAlloc(static_cast<size_t>(n)));
        if (row == nullptr) OutOfMemory();
        // Source and target overlap, so a downward move starts at the bottom. With Y1 = 100, Y2 =
        // 275 and s = 22, row 253 goes to 275 first and row 100 to 122 last; from the top, rows
        // would be overwritten before they were read.
        if (down) {
            for (int y = Y2 - s; y >= Y1; --y) {
                ReadScreenRun(X1, y, n, row);
                WriteScreenRun(row, X1, y + s, n);
            }
        } else {
            for (int y = Y1 + s; y <= Y2; ++y) {
                ReadScreenRun(X1, y, n, row);
                WriteScreenRun(row, X1, y - s, n);
            }
        }
        platform::FarFree(row);
    } else {
        // 640x480 only: the layout window and the pixels coincide.
        int32_t size = platform::GfxImageSize(X1, 0, X2, s - 1);
        auto* band = static_cast<uint8_t*>(platform::FarAlloc(static_cast<size_t>(size)));
        if (band == nullptr) OutOfMemory();
        // The region holds whole steps (a list's eight rows): all but the uncovered one move,
        // seven bands for a list.
        int bands = (Y2 - Y1 + 1) / s;
        if (down) {
            for (int k = bands - 2; k >= 0; --k) {
                platform::GfxGetImage(X1, Y1 + k * s, X2, Y1 + (k + 1) * s - 1, band);
                platform::GfxPutImage(X1, Y1 + (k + 1) * s, band);
            }
        } else {
            for (int k = 1; k < bands; ++k) {
                platform::GfxGetImage(X1, Y1 + k * s, X2, Y1 + (k + 1) * s - 1, band);
                platform::GfxPutImage(X1, Y1 + (k - 1) * s, band);
            }
        }
        platform::FarFree(band);
    }
    if (down)
        FillPixels(X1, Y1, X2, Y1 + s - 1, fill);
    else
        FillPixels(X1, Y2 - s, X2, Y2 + 2, fill);
}
