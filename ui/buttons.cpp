/*
 * Draws push buttons, finds the one under a point and follows a click on it. Positions and sizes
 * are in layout units, and drawing and hit testing share one size, the label's width plus 10 by
 * 18. ClickButtonGroup works on the global pointer, which it hides around each redraw.
 */
#include "ui/buttons.h"

#include "base/settings.h"
#include "platform/graphics_library.h"
#include "ui/fonts.h"
#include "ui/frames.h"
#include "ui/palette.h"
#include "ui/pointer.h"
#include "ui/video_modes.h"

int ButtonWidth(const char* label) {
    return TextWidth(label) + 10;
}

// Edges count as inside, and where buttons overlap the lower index wins.
int ButtonAt(const ButtonGroup& group, int x, int y) {
    for (int i = 0; i < group.count && i < kMaxButtons; ++i) {
        int w = ButtonWidth(group.label[i]);
        if (group.x[i] <= x && x <= group.x[i] + w && group.y[i] <= y && y <= group.y[i] + 18)
            return i;
    }
    return -1;
}

void DrawButton(int x, int y, const char* label, int pressed) {
    int w = TextWidth(label);
    FillArea(x, y, x + w + 10, y + 18, uiColors.face);
    if (pressed == 0) {
        DrawFrame(x, y, x + w + 10, y + 18);
        platform::GfxSetColor(0);
        platform::GfxOutTextPixels(LayoutToPixel(x) + 5, LayoutToPixel(y) + 2, label);
        return;
    }
    if (settings.mode256) {
        // XOR over the face turns the raised edges into sunken ones.
        platform::GfxSetWriteMode(platform::WriteMode::Xor);
        DrawFrame(x, y, x + w + 10, y + 18);
        platform::GfxSetWriteMode(platform::WriteMode::Plain);
    } else {
        // The 16-colour greys do not complement that way (both edges would come out darker than
        // the face): the edges are drawn sunken in their own colours.
        DrawSunkenFrame(x, y, x + w + 10, y + 18);
    }
    // The pressed label sits one unit further right and down; clipping at y + 17 keeps it off the
    // bottom edge at y + 18.
    platform::GfxSetClipRegion(LayoutToPixel(x), LayoutToPixel(y), LayoutToPixel(x + w + 10),
                               LayoutToPixel(y + 17));
    platform::GfxSetColor(0);
    platform::GfxOutTextPixels(LayoutToPixel(x + 1) + 5, LayoutToPixel(y + 1) + 2, label);
    // The clip region is global, so it is opened to the whole screen again for later drawing.
    platform::GfxSetClipRegion(0, 0, LayoutToPixel(640), LayoutToPixel(480));
    SetLayoutWindow();
}

void DrawButtonGroup(ButtonGroup group) {
    for (int i = 0; i < group.count && i < kMaxButtons; ++i)
        DrawButton(group.x[i], group.y[i], group.label[i], 0);
}

int ClickButtonGroup(ButtonGroup group) {
    int i = ButtonAt(group, pointer.x, pointer.y);
    if (i < 0) return -1;
    int x2 = group.x[i] + ButtonWidth(group.label[i]);
    int y2 = group.y[i] + 18;
    HidePointer();
    DrawButton(group.x[i], group.y[i], group.label[i], 1);
    ShowPointer();
    int16_t buttons = 1;
    bool inside = true;
    do {
        UpdatePointer();
        buttons = ReadMouse(buttons);
        inside = PointerIn(group.x[i], group.y[i], x2, y2) == 1;
    } while (buttons == 1 && inside);
    HidePointer();
    DrawButton(group.x[i], group.y[i], group.label[i], 0);
    ShowPointer();
    // Only leaving with the left button still held cancels. Any other end gives the index, so a
    // state of 2 at the first look counts as a click.
    if (buttons == 1 && !inside) return -1;
    return i;
}
