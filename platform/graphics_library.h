// The graphics primitives library over the emulated adapter: modes by number, a window
// coordinate system, colour, plain and XOR writing, 8x8 fill masks, pen lines, rectangles,
// pixels, a clip region, screen blocks, palette remapping and stroke-font text.
//
// Window coordinates map onto pixels by trunc((v - v1) x pixels / (v2 - v1)) on each axis, y
// downward, so (640, 480) in a 640x480 window over 1024x768 is pixel (1024, 768), one past the
// last one. Lines draw both ends. XOR writing complements the bits of the colour in every pixel
// a primitive touches, once per pixel, so drawing twice restores the screen.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

enum class WriteMode { Plain, Xor };

struct WindowPoint {
    double x = 0.0;
    double y = 0.0;
};

// Sets a mode by number (kModeText, 12h, 13h, 101h, 103h, 105h); false when it cannot be set.
// The window, clip region, colour, write mode and fill mask return to their defaults.
bool GfxSetVideoMode(int mode);
// Why no graphics mode could be set, as a line for the user, when the host knows (no display);
// empty otherwise.
std::string GfxNoScreenCause();
int GfxScreenWidth();
int GfxScreenHeight();

void GfxSetWindow(double x1, double y1, double x2, double y2);
// Window coordinates to pixels with the current window (pixels unchanged without a window).
int GfxWindowToPixelX(double x);
int GfxWindowToPixelY(double y);

void GfxSetColor(int colour);
int GfxColor();
void GfxSetWriteMode(WriteMode mode);
// Eight pattern rows, bit 7 the leftmost pixel; nullptr means solid. 0 bits are left alone.
void GfxSetFillMask(const uint8_t* mask);

void GfxMoveTo(double x, double y);
void GfxLineTo(double x, double y);
WindowPoint GfxCurrentPosition();
// A line between two pixels in the current colour and write mode (the pen does not move).
void GfxLinePixels(int x1, int y1, int x2, int y2);

int GfxGetPixel(int x, int y);
void GfxSetPixel(int x, int y);

// Outline or filled rectangle between two corners, both included.
void GfxRectangle(bool filled, double x1, double y1, double x2, double y2);
void GfxRectanglePixels(bool filled, int x1, int y1, int x2, int y2);

// Drawing outside the rectangle of pixels (corners included) is suppressed.
void GfxSetClipRegion(int x1, int y1, int x2, int y2);
void GfxResetClipRegion();

// Screen blocks: a 4-byte header (width, height) and one byte per pixel.
int32_t GfxImageSize(double x1, double y1, double x2, double y2);
void GfxGetImage(double x1, double y1, double x2, double y2, uint8_t* block);
// Puts a block back at its top-left corner with plain pixel setting.
void GfxPutImage(double x, double y, const uint8_t* block);

// The 16 colours of mode 12h, each packed as blue x 65536 + green x 256 + red (6-bit values).
void GfxRemapAllPalette(const int32_t* colours);

// Stroke fonts from files matching `pattern` ("*.FON", optionally with a directory). Returns how
// many fonts are registered in all, or a negative number when none could be read.
int GfxRegisterFonts(const std::string& pattern);
void GfxUnregisterFonts();
// "t'typeface'" with hN (cell height in pixels), wN (average width in pixels) and b (best fit).
// Returns 0 when a font was selected, -1 when none fits.
int GfxSetFont(const std::string& options);
// Draws text in the current colour and font with the cell's top-left corner at the pen; the pen
// moves past the text.
void GfxOutText(const std::string& text);
int GfxTextWidth(const std::string& text);

}  // namespace platform

namespace platform {

// Text with the cell's top-left corner at a pixel (labels placed a few pixels from a corner).
void GfxOutTextPixels(int x, int y, const std::string& text);

}  // namespace platform

namespace platform {

// Text-mode output of the library: the text screen is the terminal (platform/terminal.h).
void GfxClearTextScreen();
void GfxSetTextPosition(int row, int column);
void GfxOutTextMode(const std::string& text);

}  // namespace platform
