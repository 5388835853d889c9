// Primitives of the graphics library (fonts are in graphics_fonts.cpp).
#include "platform/graphics_library.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/backend.h"
#include "platform/graphics_state.h"
#include "platform/line_walk.h"
#include "platform/terminal.h"
#include "platform/video_adapter.h"

namespace platform {

namespace {

GraphicsState& G() {
    return graphicsState;
}

// Pixel calls ask this first, because in text mode there is no frame to draw into.
bool Graphics() {
    return videoAdapter.mode != kModeText;
}

// Writes one pixel without any bounds check, so callers must clip first. Planar modes keep four
// bits of the colour, and XOR there has to read the old pixel back.
inline void PutValue(int x, int y, int colour) {
    if (videoAdapter.planar) {
        uint8_t c = static_cast<uint8_t>(colour & 0x0F);
        if (G().writeMode == WriteMode::Xor) c = static_cast<uint8_t>(c ^ PlanarPixel(x, y));
        SetPlanarPixel(x, y, c);
        return;
    }
    uint8_t* p = FramePixel(x, y);
    if (G().writeMode == WriteMode::Xor)
        *p = static_cast<uint8_t>(*p ^ colour);
    else
        *p = static_cast<uint8_t>(colour);
}

// One clipped row of a filled rectangle, through the fill mask.
void FillSpan(int x1, int x2, int y) {
    const GraphicsState& g = G();
    if (y < g.clipY1 || y > g.clipY2) return;
    x1 = std::max(x1, g.clipX1);
    x2 = std::min(x2, g.clipX2);
    if (x1 > x2) return;
    // The mask is anchored to the screen, not to the rectangle, so neighbouring filled areas join
    // without a seam.
    uint8_t pattern = g.solid ? 0xFF : g.fillMask[y & 7];
    // A whole row can be set at once only when no bit is masked, each pixel is one byte and the
    // old value does not matter.
    if (pattern == 0xFF && !videoAdapter.planar && g.writeMode == WriteMode::Plain) {
        std::memset(FramePixel(x1, y), g.colour & 0xFF, static_cast<size_t>(x2 - x1 + 1));
        return;
    }
    // The top bit is the leftmost pixel: mask row 0xF0 over x 8..15 paints 8..11.
    for (int x = x1; x <= x2; ++x)
        if (pattern & (0x80 >> (x & 7))) PutValue(x, y, g.colour);
}

// Must run after the mode change, since the clip limits come from the new screen size. Pen,
// colour, window and fill mask return to their defaults.
void ResetState() {
    GraphicsState fresh;
    fresh.clipX2 = videoAdapter.width - 1;
    fresh.clipY2 = videoAdapter.height - 1;
    G() = fresh;
}

}  // namespace

// The clip limits are inclusive and lie within the screen, so this test also keeps the write
// inside the frame. The mode is not checked here; callers do that.
void GfxPlot(int x, int y) {
    const GraphicsState& g = G();
    if (x < g.clipX1 || x > g.clipX2 || y < g.clipY1 || y > g.clipY2) return;
    PutValue(x, y, g.colour);
}

bool GfxSetVideoMode(int mode) {
    // When the mode is refused, the drawing state stays as it was.
    if (!BiosSetVideoMode(mode)) return false;
    ResetState();
    return true;
}

std::string GfxNoScreenCause() {
    return CurrentBackend().NoScreenCause();
}

int GfxScreenWidth() {
    return videoAdapter.width;
}
int GfxScreenHeight() {
    return videoAdapter.height;
}

void GfxSetWindow(double x1, double y1, double x2, double y2) {
    GraphicsState& g = G();
    // A window without width or height would divide by zero below, so it is ignored and the
    // earlier one stays. Reversed corners are allowed and flip the axis.
    if (x2 == x1 || y2 == y1) return;
    g.window = true;
    g.wx1 = x1;
    g.wy1 = y1;
    g.wx2 = x2;
    g.wy2 = y2;
    g.scaleX = videoAdapter.width * (1.0 / (x2 - x1));
    g.scaleY = videoAdapter.height * (1.0 / (y2 - y1));
}

// With a window from -1 to 1 on 640 pixels, 0 gives 320 and 1 gives 640, one past the last column,
// which clipping then drops. The cast cuts towards zero.
int GfxWindowToPixelX(double x) {
    const GraphicsState& g = G();
    if (!g.window) return static_cast<int>(x);
    return static_cast<int>((x - g.wx1) * videoAdapter.width * (1.0 / (g.wx2 - g.wx1)));
}

int GfxWindowToPixelY(double y) {
    const GraphicsState& g = G();
    if (!g.window) return static_cast<int>(y);
    return static_cast<int>((y - g.wy1) * videoAdapter.height * (1.0 / (g.wy2 - g.wy1)));
}

void GfxSetColor(int colour) {
    G().colour = colour;
}
int GfxColor() {
    return G().colour;
}
void GfxSetWriteMode(WriteMode mode) {
    G().writeMode = mode;
}

// Null means solid. Otherwise the mask is copied, one byte a row, so the caller's array need not
// stay alive.
void GfxSetFillMask(const uint8_t* mask) {
    GraphicsState& g = G();
    if (mask == nullptr) {
        g.solid = true;
        std::memset(g.fillMask, 0xFF, sizeof g.fillMask);
        return;
    }
    g.solid = false;
    std::memcpy(g.fillMask, mask, sizeof g.fillMask);
}

void GfxMoveTo(double x, double y) {
    G().pen = WindowPoint{x, y};
}

// The pen keeps the exact window coordinates, so a chain of lines gathers no rounding error. It
// moves even when nothing is drawn.
void GfxLineTo(double x, double y) {
    WindowPoint from = G().pen;
    GfxLinePixels(GfxWindowToPixelX(from.x), GfxWindowToPixelY(from.y), GfxWindowToPixelX(x),
                  GfxWindowToPixelY(y));
    G().pen = WindowPoint{x, y};
}

WindowPoint GfxCurrentPosition() {
    return G().pen;
}

void GfxLinePixels(int x1, int y1, int x2, int y2) {
    if (!Graphics()) return;
    WalkLine(x1, y1, x2, y2, GfxPlot);
}

int GfxGetPixel(int x, int y) {
    // Reading is bounded by the screen, not by the clip region, so pixels outside the clip can
    // still be read.
    if (!Graphics() || x < 0 || y < 0 || x >= videoAdapter.width || y >= videoAdapter.height)
        return -1;
    return videoAdapter.planar ? PlanarPixel(x, y) : *FramePixel(x, y);
}

void GfxSetPixel(int x, int y) {
    if (Graphics()) GfxPlot(x, y);
}

void GfxRectangle(bool filled, double x1, double y1, double x2, double y2) {
    GfxRectanglePixels(filled, GfxWindowToPixelX(x1), GfxWindowToPixelY(y1), GfxWindowToPixelX(x2),
                       GfxWindowToPixelY(y2));
}

void GfxRectanglePixels(bool filled, int x1, int y1, int x2, int y2) {
    if (!Graphics()) return;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (filled) {
        for (int y = y1; y <= y2; ++y) FillSpan(x1, x2, y);
        return;
    }
    // Each edge pixel once, so an XOR outline drawn twice restores the screen.
    for (int x = x1; x <= x2; ++x) GfxPlot(x, y1);
    if (y2 != y1)
        for (int x = x1; x <= x2; ++x) GfxPlot(x, y2);
    for (int y = y1 + 1; y < y2; ++y) {
        GfxPlot(x1, y);
        if (x2 != x1) GfxPlot(x2, y);
    }
}

// Takes the corners in either order and cuts them to the screen. A region wholly outside ends up
// reversed, such as 700..639 on a 640 pixel screen, and then nothing passes the clip tests.
void GfxSetClipRegion(int x1, int y1, int x2, int y2) {
    GraphicsState& g = G();
    g.clipX1 = std::max(0, std::min(x1, x2));
    g.clipY1 = std::max(0, std::min(y1, y2));
    g.clipX2 = std::min(videoAdapter.width - 1, std::max(x1, x2));
    g.clipY2 = std::min(videoAdapter.height - 1, std::max(y1, y2));
}

void GfxResetClipRegion() {
    GfxSetClipRegion(0, 0, videoAdapter.width - 1, videoAdapter.height - 1);
}

// Four header bytes plus one byte a pixel, in planar modes too: without a window, corners (0,0)
// and (9,4) need 4 + 10 * 5 = 54.
int32_t GfxImageSize(double x1, double y1, double x2, double y2) {
    int w = std::abs(GfxWindowToPixelX(x2) - GfxWindowToPixelX(x1)) + 1;
    int h = std::abs(GfxWindowToPixelY(y2) - GfxWindowToPixelY(y1)) + 1;
    return 4 + static_cast<int32_t>(w) * h;
}

// The block must have room for what GfxImageSize returns for the same corners.
void GfxGetImage(double x1, double y1, double x2, double y2, uint8_t* block) {
    int px1 = GfxWindowToPixelX(x1), px2 = GfxWindowToPixelX(x2);
    int py1 = GfxWindowToPixelY(y1), py2 = GfxWindowToPixelY(y2);
    if (px1 > px2) std::swap(px1, px2);
    if (py1 > py2) std::swap(py1, py2);
    int w = px2 - px1 + 1, h = py2 - py1 + 1;
    // Sizes are stored low byte first: a width of 300 becomes 44, 1.
    block[0] = static_cast<uint8_t>(w & 0xFF);
    block[1] = static_cast<uint8_t>(w >> 8);
    block[2] = static_cast<uint8_t>(h & 0xFF);
    block[3] = static_cast<uint8_t>(h >> 8);
    uint8_t* out = block + 4;
    for (int y = py1; y <= py2; ++y)
        for (int x = px1; x <= px2; ++x) {
            // Pixels off the screen read as -1 and are stored as 0, so the block keeps its full
            // rectangle.
            int c = GfxGetPixel(x, y);
            *out++ = static_cast<uint8_t>(c < 0 ? 0 : c);
        }
}

// Pixels replace what is there whatever the write mode, but the clip region still applies. The
// position is the image's top-left corner.
void GfxPutImage(double x, double y, const uint8_t* block) {
    if (!Graphics()) return;
    int w = block[0] | block[1] << 8, h = block[2] | block[3] << 8;
    int px = GfxWindowToPixelX(x), py = GfxWindowToPixelY(y);
    const GraphicsState& g = G();
    const uint8_t* in = block + 4;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            int sx = px + c, sy = py + r;
            // The byte is taken before the clip test, so a skipped pixel does not shift the ones
            // after it.
            uint8_t value = *in++;
            if (sx < g.clipX1 || sx > g.clipX2 || sy < g.clipY1 || sy > g.clipY2) continue;
            if (videoAdapter.planar)
                SetPlanarPixel(sx, sy, value);
            else
                *FramePixel(sx, sy) = value;
        }
}

// Reads 16 colours, six bits a part with the first part in the lowest byte: 0x3F0000 gives 0, 0,
// 63.
void GfxRemapAllPalette(const int32_t* colours) {
    uint8_t rgb[16 * 3];
    for (int i = 0; i < 16; ++i) {
        rgb[3 * i] = static_cast<uint8_t>(colours[i] & 0x3F);
        rgb[3 * i + 1] = static_cast<uint8_t>((colours[i] >> 8) & 0x3F);
        rgb[3 * i + 2] = static_cast<uint8_t>((colours[i] >> 16) & 0x3F);
    }
    BiosSetDacBlock(0, 16, rgb);
}

}  // namespace platform

namespace platform {

// Passes straight on to the text screen, without the mode check the pixel calls make.
void GfxClearTextScreen() {
    TextClearScreen();
}
void GfxSetTextPosition(int row, int column) {
    TextSetPosition(row, column);
}
void GfxOutTextMode(const std::string& text) {
    // Only the pointer goes on, not the length, so a zero byte inside the text ends it.
    TextPrint(text.c_str());
}

}  // namespace platform
