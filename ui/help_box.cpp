/*
 * Shows a modal text box: it sizes and centres the box, saves the screen below it, draws, polls
 * keyboard and mouse itself until one closes it, then restores the screen the same way it was
 * saved.
 */
#include "ui/help_box.h"

#include <algorithm>
#include <cstdint>

#include "base/settings.h"
#include "platform/keyboard.h"
#include "ui/fonts.h"
#include "ui/frames.h"
#include "ui/pointer.h"
#include "ui/screen_area.h"

namespace {

constexpr int kLineHeight = 16;

}  // namespace

void ShowHelpBox(const std::vector<std::string>& lines) {
    int width = 0;
    for (const std::string& line : lines) width = std::max(width, TextWidth(line.c_str()));
    // The limits leave room for the shadow: text 700 wide gives a box of 630, from x 5 to 635,
    // with its shadow ending at 640.
    const int boxWidth = std::min(width + 20, 630);
    const int boxHeight = std::min(static_cast<int>(lines.size()) * kLineHeight + 12, 470);
    const int x1 = (640 - boxWidth) / 2, y1 = (480 - boxHeight) / 2;
    const int x2 = x1 + boxWidth, y2 = y1 + boxHeight;
    HidePointer();
    // The shadow reaches 5 units past the box.
    uint8_t* block = nullptr;
    if (settings.mode256)
        SaveScreenArea(x1, y1, x2 + 5, y2 + 5);
    else
        block = SaveScreenBlock(x1, y1, x2 + 5, y2 + 5);
    DrawShadowedBox(x1, y1, x2, y2);
    for (size_t i = 0; i < lines.size(); ++i)
        DrawText(x1 + 10, y1 + 6 + static_cast<int>(i) * kLineHeight, lines[i].c_str());
    // Input from before the box, such as a queued key or a button still held, would otherwise
    // close it at once.
    platform::FlushKeys();
    WaitForRelease();
    // Any key or press closes it; the press is not taken as the start of an edit.
    for (;;) {
        if (platform::KeyWaiting()) {
            platform::ReadKey();
            break;
        }
        pointer.buttons = ReadMouse(pointer.buttons);
        if (pointer.buttons != 0) break;
    }
    if (settings.mode256)
        RestoreScreenArea(x1, y1, x2 + 5, y2 + 5);
    else
        RestoreScreenBlock(x1, y1, block);
    while (pointer.buttons != 0) pointer.buttons = ReadMouse(pointer.buttons);
    UpdatePointer();
    ShowPointer();
}
