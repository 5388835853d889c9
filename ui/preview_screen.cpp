#include "ui/preview_screen.h"

#include <cstdio>
#include <string>

#include "platform/graphics_library.h"
#include "platform/video_adapter.h"
#include "ui/frames.h"

PreviewState preview;

namespace {

const char* kLabelFont = "t'modern'h12w5b";
const char* kSpeedLabelFont = "t'modern'h10w5b";
const char* kValueFont = "t'modern'h10w6b";

void Text(int x, int y, int colour, const std::string& text) {
    platform::GfxSetColor(colour);
    platform::GfxOutTextPixels(x, y, text);
}

// A line `offset` pixels down and right of the given one.
void Line(int x1, int y1, int x2, int y2, int offset) {
    platform::GfxMoveTo(x1 + offset, y1 + offset);
    platform::GfxLineTo(x2 + offset, y2 + offset);
}

// The symbol of play button j, drawn from lines around row 189: bars and triangles 11 high,
// a triangle's base at `base` and its tip `width` to the right (or left when negative).
void Symbol(int j, int offset, int colour) {
    struct Piece {
        int base, width;  // width 0: a bar
    };
    static const Piece kPieces[5][2] = {
        {{7, 0}, {16, -7}},    // step back: a bar and a left-pointing triangle
        {{11, -6}, {18, -6}},  // to first: two left-pointing triangles
        {{9, 7}, {9, 7}},      // play: one right-pointing triangle
        {{7, 6}, {14, 6}},     // to last: two right-pointing triangles
        {{9, 7}, {18, 0}},     // step forward: a right-pointing triangle and a bar
    };
    platform::GfxSetColor(colour);
    for (const Piece& p : kPieces[j]) {
        const int base = 26 * j + p.base;
        Line(base, 184, base, 194, offset);
        if (p.width == 0) continue;
        Line(base, 184, base + p.width, 189, offset);
        Line(base, 194, base + p.width, 189, offset);
    }
}

void DrawPlayButton(int j) {
    const PixelRect r = PlayButtonRect(j);
    DrawFrame(r.x1, r.y1, r.x2, r.y2);
    // Lit from the upper left: the shadow one pixel down and right, then the symbol.
    Symbol(j, 1, kPreviewDark);
    Symbol(j, 0, kPreviewLight);
}

void DrawSpeedBox() {
    platform::GfxSetFont(kSpeedLabelFont);
    Text(187, 186, kPreviewDark, "SPEED +/-");
    Text(186, 185, kPreviewLight, "SPEED +/-");
    const int w = platform::GfxTextWidth("SPEED +/-");
    preview.speedLabelWidth = w;
    platform::GfxSetColor(0);
    platform::GfxRectangle(true, w + 191, 184, w + 210, 195);
    DrawFrame(w + 191, 184, w + 211, 196);
    platform::GfxSetFont(kValueFont);
    Text(w + 194, 185, kPreviewLight, std::to_string(preview.previewSpeed));
}

std::string CounterText() {
    char text[48];
    std::snprintf(text, sizeof text, "Frame %d of %d", preview.previewFrame, preview.frames);
    return text;
}

}  // namespace

PixelRect PlayButtonRect(int j) {
    return PixelRect{26 * j, 179, 26 * j + 25, 200};
}

PixelRect ToggleRect(PreviewToggle which) {
    return which == ToggleLoop ? PixelRect{130, 179, 155, 200} : PixelRect{156, 179, 181, 200};
}

void LoadPreviewPalette() {
    uint8_t table[256 * 3] = {};
    for (int i = 0; i < 64; ++i)
        table[3 * i] = table[3 * i + 1] = table[3 * i + 2] = static_cast<uint8_t>(i);
    table[3 * 15] = table[3 * 15 + 1] = table[3 * 15 + 2] = 63;
    platform::BiosSetDacBlock(0, 256, table);
    platform::BiosSetOverscan(0);
}

void DrawToggle(PreviewToggle which) {
    const PixelRect r = ToggleRect(which);
    const bool on = (which == ToggleLoop ? preview.previewLoop : preview.previewPing) != 0;
    const char* label = which == ToggleLoop ? "LOOP" : "PING";
    const int lx = which == ToggleLoop ? 133 : 160;
    platform::GfxSetFont(kLabelFont);
    if (on) {
        // Pressed: a plain outline from one pixel higher, the label flat.
        platform::GfxSetColor(kPreviewDark);
        platform::GfxRectangle(false, r.x1, r.y1 - 1, r.x2, r.y2);
        Text(lx, 185, kPreviewDark, label);
    } else {
        DrawFrame(r.x1, r.y1, r.x2, r.y2);
        Text(lx, 185, kPreviewDark, label);
        Text(lx - 1, 184, kPreviewLight, label);
    }
}

bool DrawPreviewScreen() {
    if (!platform::GfxSetVideoMode(platform::kModeVga256)) return false;
    platform::GfxSetWindow(0.0, 0.0, 320.0, 200.0);
    platform::GfxSetFont(kLabelFont);
    LoadPreviewPalette();
    FillArea(0, 0, 320, 200, kPreviewFace);
    DrawFrame(0, 0, 319, 199);
    FillArea(77, 47, 242, 152, 0);
    DrawFrame(77, 47, 243, 153);
    for (int j = 0; j < 5; ++j) DrawPlayButton(j);
    DrawToggle(ToggleLoop);
    DrawToggle(TogglePing);
    DrawSpeedBox();
    DrawFrameCounter();
    return true;
}

void ShowSpeedValue() {
    const int w = preview.speedLabelWidth;
    platform::GfxSetColor(0);
    platform::GfxRectangle(true, w + 192, 185, w + 208, 194);
    platform::GfxSetFont(kValueFont);
    Text(w + 194, 185, kPreviewLight, std::to_string(preview.previewSpeed));
}

void ClearFrameCounter() {
    platform::GfxSetFont(kValueFont);
    platform::GfxSetColor(kPreviewFace);
    platform::GfxRectangle(true, 77, 155, platform::GfxTextWidth(CounterText()) + 97, 165);
}

void DrawFrameCounter() {
    ClearFrameCounter();
    Text(77, 155, 0, CounterText());
}
