/*
 * Draws the boxes, bars, captions and notices that long operations show, and hands them over as
 * hooks through InstallSequenceDisplay. A box is drawn first; the caption, time and bar functions
 * then paint at fixed layout positions inside it and rely on it being there. Notices put over
 * other content save the screen beneath, or have the main screen redrawn when they close. Two
 * things are remembered between calls: the open message box and the last percentage shown.
 */
#include "ui/sequence_screens.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/settings.h"
#include "image/colour_reduction.h"
#include "morph/sequence_display.h"
#include "ui/fonts.h"
#include "ui/frames.h"
#include "ui/main_screen.h"
#include "ui/palette.h"
#include "ui/pointer.h"
#include "ui/prompts.h"
#include "ui/screen_area.h"
#include "ui/video_modes.h"

namespace {

constexpr const char* kCoprocessorText =
    "A math coprocessor is not detected and RESAMPLE is turned ON";

// The face-filled, framed box most of these displays use.
void Panel(int x1, int y1, int x2, int y2) {
    FillArea(x1, y1, x2, y2, uiColors.face);
    DrawFrame(x1, y1, x2, y2);
}

// Blackens the inside of a bar frame, one unit in from it: with y = 223 it covers 191-449 by
// 223-238, within the frame 190-450 by 222-239.
void ClearBar(int y = 223) {
    FillArea(191, y, 449, y + 15, 0);
}

// Saving and restoring must use the same rectangle, so both get it here. It is a little larger
// than the panel: for a text 400 wide, half is 200 and the area runs from 113 to 532, while the
// panel ends at 527.
void CoprocessorSaveRect(int& x1, int& x2) {
    const int half = TextWidth(kCoprocessorText) / 2;
    x1 = 313 - half;
    x2 = 332 + half;
}

void ShowCoprocessorWarning() {
    HidePointer();
    const int half = TextWidth(kCoprocessorText) / 2;
    if (settings.mode256 != 0) {
        int x1 = 0, x2 = 0;
        CoprocessorSaveRect(x1, x2);
        SaveScreenArea(x1, 200, x2, 279);
    }
    Panel(313 - half, 200, 327 + half, 274);
    DrawText(320 - half, 210, "WARNING!!!");
    DrawText(320 - half, 228, kCoprocessorText);
    DrawText(320 - half, 246, "Do you wish to continue? (Y/N)");
}

// The 16-colour mode saved nothing when the warning opened, so the whole main screen is drawn
// again there.
void CloseCoprocessorWarning() {
    if (settings.mode256 != 0) {
        int x1 = 0, x2 = 0;
        CoprocessorSaveRect(x1, x2);
        RestoreScreenArea(x1, 200, x2, 279);
        ShowPointer();
    } else {
        DrawMainScreen();
    }
}

// Must come before the caption, bar and time functions, which draw no box of their own.
void ShowSequenceBox() {
    HidePointer();
    Panel(150, 140, 489, 264);
    ClearBar();
    DrawFrame(190, 222, 450, 239);
}

void ShowCaption(const char* caption) {
    DrawText(158, 148, caption);
    DrawText(163, 166, "Warping images");
}

// Paints only the stretch from one offset to the other, so the earlier part of the bar has to be
// on the screen already. Offsets count from x = 192 and are not clamped; the cleared inside ends
// at 449, so they must stay at or below 257.
void AdvanceBar(int from, int to) {
    FillArea(192 + from, 224, 192 + to, 237, uiColors.pointer);
}

// Begins with the same words at the same place as ShowCaption, so the seconds appear to be added
// to the line already there.
void ShowWarpTime(double seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "Warping images: %.1f Seconds", seconds);
    DrawText(163, 166, text);
}

// The bar is emptied because it is filled afresh for the combining pass.
void ShowCombining() {
    DrawText(163, 184, "Combining images");
    ClearBar();
}

// Wipes the inside of the sequence box but stays clear of its border. The wipe also covers the bar
// and its frame, so both are drawn again.
void ShowFrameDone(double seconds) {
    FillArea(151, 141, 486, 260, uiColors.face);
    ClearBar();
    DrawFrame(190, 222, 450, 239);
    char text[64];
    std::snprintf(text, sizeof text, "Last frame: %.1f Seconds", seconds);
    DrawText(163, 242, text);
}

// The message box: (100,150)-(514,173), widened for a text that would not fit, the text
// centred on x = 305. The screen under it comes back when it closes, so a notice in the middle
// of a run leaves the progress box as it was.
struct MessageBox {
    // Kept because the width depends on the text, and closing must put back exactly the area that
    // was saved.
    LayoutRect box;
    // Used in the 16-colour mode only; held from ShowMessage until RestoreScreenBlock frees it.
    uint8_t* block = nullptr;
    bool open = false;
};

// In the 256-colour modes the saved screen sits in the one scratch area, so no other popup may
// save there while this box is open.
MessageBox message;

void CloseMessage();

void ShowMessage(const char* text) {
    if (message.open) CloseMessage();  // one box at a time: the first goes before the next
    std::string line = text;
    while (!line.empty() && line.back() == '\n') line.pop_back();
    const int half = TextWidth(line) / 2;
    // The box grows only when the text needs it. A text 300 wide would need 145-465, so 100-514
    // stands; one 440 wide has half = 220 and gets 75-535.
    message.box =
        LayoutRect{std::min(100, 305 - half - 10), 150, std::max(514, 305 + half + 10), 173};
    const LayoutRect& b = message.box;
    // The pointer has to be off the screen before the save, or its image would be put back with
    // the background.
    HidePointer();
    if (settings.mode256 != 0)
        SaveScreenArea(b.x1, b.y1, b.x2, b.y2);
    else
        message.block = SaveScreenBlock(b.x1, b.y1, b.x2, b.y2);
    message.open = true;
    Panel(b.x1, b.y1, b.x2, b.y2);
    DrawText(305 - half, 154, line);
}

void CloseMessage() {
    // Makes a second close harmless: nothing is restored or freed twice.
    if (!message.open) return;
    const LayoutRect& b = message.box;
    if (settings.mode256 != 0)
        RestoreScreenArea(b.x1, b.y1, b.x2, b.y2);
    else
        RestoreScreenBlock(b.x1, b.y1, message.block);
    message.block = nullptr;
    message.open = false;
}

void ShowFliBox() {
    HidePointer();
    FillArea(140, 140, 499, 194, uiColors.face);
    DrawFrame(140, 140, 500, 194);
}

void ShowFliText(const char* text) {
    DrawText(158, 148, text);
}

void ClearFliBox(int x1, int y1, int x2, int y2) {
    FillArea(x1, y1, x2, y2, uiColors.face);
}

// Draws the whole bar anew on each call, unlike AdvanceBar. For done = 3 and total = 8, to is 256
// x 3 / 8 = 96 and the fill runs from 192 to 288. A done outside 0..total is clamped, and a total
// of zero or less leaves the bar empty.
void ShowFliBar(int done, int total) {
    constexpr int kTop = 171;
    ClearBar(kTop);
    DrawFrame(190, kTop - 1, 450, kTop + 16);
    const int to = total > 0 ? 256 * std::clamp(done, 0, total) / total : 0;
    if (to > 0) FillArea(192, kTop + 1, 192 + to, kTop + 14, uiColors.pointer);
}

// As at start-up: the mode of the command line's word, its window granularity, the interface
// font and the mouse.
void RestoreGraphicsMode() {
    SetVideoMode(settings.modeWord);
    // Must follow SetVideoMode, since ReadModeInfo picks the mode by the screen width stored
    // there. The granularity comes in KB and is kept in bytes; if it is 0, BankBytes looks for a
    // value itself.
    if (settings.mode256 != 0) settings.bankGranularity = ReadModeInfo() * 1024;
    SelectFont(0);
    StartMouse();
}

void RedrawMainScreen() {
    DrawMainScreen();
}

// The last value shown, whose width is cleared before the next.
std::string previousPercent;

// Call this before the first value of a run: it forgets the last number of the run before, whose
// width would otherwise be cleared.
void DrawPercentLabel(int y) {
    previousPercent.clear();
    DrawText(350, y, "percent");
}

// Clears as wide as the old number, not the new one, so that going from 100 to 5 leaves no digits
// behind.
void DrawPercentValue(int y, int percent) {
    FillArea(320, y, 320 + TextWidth(previousPercent), y + 18, uiColors.face);
    char text[16];
    std::snprintf(text, sizeof text, "%d", percent);
    DrawText(320, y, text);
    previousPercent = text;
}

}  // namespace

void InstallSequenceDisplay() {
    SequenceDisplay& d = sequenceDisplay;
    d.showCoprocessorWarning = ShowCoprocessorWarning;
    d.closeCoprocessorWarning = CloseCoprocessorWarning;
    d.showSequenceBox = ShowSequenceBox;
    d.showCaption = ShowCaption;
    d.advanceBar = AdvanceBar;
    d.showWarpTime = ShowWarpTime;
    d.showCombining = ShowCombining;
    d.showFrameDone = ShowFrameDone;
    d.showMessage = ShowMessage;
    d.closeMessage = CloseMessage;
    d.showFliBox = ShowFliBox;
    d.showFliText = ShowFliText;
    d.clearFliBox = ClearFliBox;
    d.showFliBar = ShowFliBar;
    d.restoreGraphicsMode = RestoreGraphicsMode;
    d.redrawMainScreen = RedrawMainScreen;
    mapPercentHooks.drawLabel = DrawPercentLabel;
    mapPercentHooks.drawValue = DrawPercentValue;
}
