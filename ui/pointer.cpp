/*
 * Draws the mouse pointer by complementing pixels, so repeating the same strokes at the same place
 * removes them. The shared `pointer` records where the image was last drawn and whether it is on
 * screen, and moving, hiding and showing all depend on that record matching the screen. Code that
 * paints or copies the screen must hide the pointer first and show it afterwards, or the next
 * erase complements changed pixels and leaves marks.
 */
#include "ui/pointer.h"

#include <algorithm>

#include "base/settings.h"
#include "platform/graphics_library.h"
#include "platform/mouse_driver.h"
#include "platform/svga_kit.h"
#include "platform/timer.h"
#include "ui/palette.h"
#include "ui/video_modes.h"

Pointer pointer;

namespace {

void XorLayoutLine(int x1, int y1, int x2, int y2) {
    platform::GfxMoveTo(x1, y1);
    platform::GfxLineTo(x2, y2);
}

}  // namespace

void StartMouse() {
    if (settings.mode256) {
        if (!platform::SvgaMouseDetect()) return;
        platform::SvgaMouseEnter();
        platform::SvgaMouseRange(0, 0, platform::GfxScreenWidth() - 1,
                                 platform::GfxScreenHeight() - 1);
        return;
    }
    if (platform::MouseDriverPresent()) platform::MouseSetRange(639, 479);
}

void XorPointerImage(int x, int y) {
    platform::GfxSetWriteMode(platform::WriteMode::Xor);
    platform::GfxSetColor(uiColors.pointer);
    XorLayoutLine(x, y - 2, x, y + 2);
    XorLayoutLine(x - 2, y, x + 2, y);
    XorLayoutLine(x + 4, y + 4, x + 12, y + 4);
    XorLayoutLine(x + 4, y + 4, x + 4, y + 12);
    XorLayoutLine(x + 4, y + 4, x + 16, y + 16);
    platform::GfxSetWriteMode(platform::WriteMode::Plain);
}

void UpdatePointer() {
    if (!platform::MouseDriverPresent()) return;
    int x = 0, y = 0;
    if (settings.mode256) {
        int px = 0, py = 0, buttons = 0;
        platform::SvgaMouseStatus(px, py, buttons);
        // The kit reports screen pixels, but `pointer` holds layout units in both modes; the clamp
        // keeps the converted position within 0..640 and 0..480.
        x = std::clamp(PixelToLayout(px), 0, 640);
        y = std::clamp(PixelToLayout(py), 0, 480);
    } else {
        platform::MouseStatus s = platform::MouseGetStatus();
        x = s.x;
        y = s.y;
    }
    if (x == pointer.x && y == pointer.y) return;
    // The old image must be erased before pointer.x and pointer.y change, as they record where it
    // was drawn.
    if (pointer.shown == 1) {
        XorPointerImage(pointer.x, pointer.y);
        XorPointerImage(x, y);
    }
    pointer.x = static_cast<int16_t>(x);
    pointer.y = static_cast<int16_t>(y);
}

void ShowPointer() {
    if (pointer.shown == -1) XorPointerImage(pointer.x, pointer.y);
    pointer.shown = 1;
}

void HidePointer() {
    if (pointer.shown == 1) XorPointerImage(pointer.x, pointer.y);
    pointer.shown = -1;
}

int16_t ReadMouse(int16_t previous) {
    // Without a driver there is nothing to read, but a loop that polls here must still let the
    // machine run (window events, the clock).
    if (!platform::MouseDriverPresent()) {
        platform::TickCount();
        return previous;
    }
    return static_cast<int16_t>(platform::MouseGetStatus().buttons);
}

int PointerIn(int x1, int y1, int x2, int y2) {
    return x1 <= pointer.x && pointer.x <= x2 && y1 <= pointer.y && pointer.y <= y2 ? 1 : 0;
}

void WaitForRelease() {
    int16_t buttons = pointer.buttons;
    do {
        buttons = ReadMouse(buttons);
        UpdatePointer();
    } while (buttons == 1 || buttons == 2);
    // Both buttons together (3) also end the wait, so the value kept here is not necessarily 0.
    pointer.buttons = buttons;
}

void ForgetPointerImage() {
    UpdatePointer();
    // 2000 lies outside the 640 x 480 layout, so the next UpdatePointer is sure to see a move and
    // draw at the real position.
    pointer.x = 2000;
    pointer.y = 2000;
    HidePointer();
    ShowPointer();
}
