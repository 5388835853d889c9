// The SVGA kit for the 256-colour modes: card detection, its own mode set, screen fill, lines
// in set or XOR mode, and its mouse handling. It draws into the same emulated frame buffer as
// the graphics library, in screen pixels, clipped to the screen.
#pragma once

namespace platform {

// The kit's record in the emulated PC: the card it found and the mode it set.
struct SvgaKitState {
    int card = 0;
    int width = 0;
    int height = 0;
    bool mouseEntered = false;
};

enum class KitDrawMode { Set, Xor };

// A card identifier, 0 when no VESA BIOS answers (the kit's 256-colour modes need one).
int SvgaWhichVga();
// 640x480, 800x600 or 1024x768 with 256 colours. When the adapter is already in that mode the
// kit adopts it (the screen is kept); false when the mode cannot be had.
bool SvgaSetMode(int width);
void SvgaFillScreen(int colour);
// Both ends drawn; every pixel of the line changed once.
void SvgaDrawLine(KitDrawMode mode, int colour, int x1, int y1, int x2, int y2);

// Mouse: present when the driver is; the range is in screen pixels.
bool SvgaMouseDetect();
void SvgaMouseEnter();
void SvgaMouseRange(int x1, int y1, int x2, int y2);
void SvgaMouseStatus(int& x, int& y, int& buttons);

}  // namespace platform
