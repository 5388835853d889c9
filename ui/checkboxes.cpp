/*
 * Draws check boxes and flips the one clicked. The state lives in the caller's group, so a click
 * changes it there and repaints just that box.
 */
#include "ui/checkboxes.h"

#include "platform/graphics_library.h"
#include "ui/fonts.h"
#include "ui/frames.h"
#include "ui/palette.h"
#include "ui/pointer.h"

namespace {

void DrawMark(int x, int y, int colour) {
    platform::GfxSetColor(colour);
    platform::GfxMoveTo(x, y);
    platform::GfxLineTo(x + 15, y + 15);
    platform::GfxMoveTo(x + 15, y);
    platform::GfxLineTo(x, y + 15);
}

}  // namespace

void DrawCheckbox(int x, int y, const char* label, int checked) {
    if (checked) DrawMark(x, y, 0);
    DrawFrame(x, y, x + 15, y + 15);
    DrawText(x + 22, y + 1, label);
}

void DrawCheckboxGroup(const CheckboxGroup& group) {
    for (int i = 0; i < group.count && i < kMaxCheckboxes; ++i)
        DrawCheckbox(group.x[i], group.y[i], group.label[i], group.state[i]);
}

void ClickCheckboxGroup(CheckboxGroup& group, int16_t buttons) {
    if (buttons != 1 || group.count == 0) return;
    for (int i = 0; i < group.count && i < kMaxCheckboxes; ++i) {
        if (!PointerIn(group.x[i], group.y[i], group.x[i] + 15, group.y[i] + 15)) continue;
        group.state[i] = group.state[i] ? 0 : 1;
        HidePointer();
        // Clearing draws the same cross again in the face colour. The frame follows because the
        // cross's ends lie on its corners and would leave gaps there.
        DrawMark(group.x[i], group.y[i], group.state[i] ? 0 : uiColors.face);
        DrawFrame(group.x[i], group.y[i], group.x[i] + 15, group.y[i] + 15);
        ShowPointer();
        // Without this wait, a caller that polls while the button is held would toggle the box
        // again on the same press.
        while (buttons == 1) {
            UpdatePointer();
            buttons = ReadMouse(0);
        }
    }
}
