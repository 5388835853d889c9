// The mouse driver (interrupt 33h). Positions are the driver's coordinates: screen pixels of
// the current mode, within the range the program set.
#pragma once

#include <cstdint>

namespace platform {

struct MouseStatus {
    int buttons = 0;  // bit 0 left, bit 1 right
    int x = 0;
    int y = 0;
};

// The driver's record in the emulated PC.
struct MouseDevice {
    bool initialised = false;
    bool installed = true;
    bool cursorShown = false;
    bool rangeSet = false;
    int buttons = 0;
    int x = 0;
    int y = 0;
    int hostX = 0;  // where the host's pointer (or the script) put it, before the range's clamp
    int hostY = 0;
    int maxX = 639;
    int maxY = 479;
    int xUnitsPerPixel = 1;  // 2 in mode 13h
    int lastButtons = 0;
    int lastX = 0;
    int lastY = 0;
    long stillReads = 0;
    int wheel = 0;  // wheel steps not yet read: negative up, positive down
};

// True when interrupt vector 33h is set (TARVIK_MOUSE=0: no driver installed).
bool MouseDriverPresent();
// Functions 1 and 2: the driver's own cursor.
void MouseShowCursor();
void MouseHideCursor();
bool MouseCursorShown();
// Function 3.
MouseStatus MouseGetStatus();
// Functions 7 and 8: the range the pointer moves in.
void MouseSetRange(int maxX, int maxY);
// Whether the program has set a range since the driver was reset: its mouse handling has
// started, so the pointer it reads is the one on its screen.
bool MouseRangeSet();

// The driver follows a mode set as it would after a reset: the range becomes the mode's
// (0..639 x 0..199 in mode 13h, whose x it counts in half pixels) and its cursor is hidden.
void MouseModeSet(int mode, int width, int height);
// The driver's cursor, 16 x 16 pixels: a pixel under a 0 bit of the screen mask is cleared,
// one under a 1 bit of the cursor mask is then complemented in its low four bits (white over
// black in the preview palette). Bit 15 is the leftmost pixel; the hot spot is the top left.
struct CursorShape {
    uint16_t screenMask[16];
    uint16_t cursorMask[16];
};
const CursorShape& MouseCursorShape();
// Where the cursor's hot spot is on the screen, in pixels; false while it is hidden.
bool MouseCursorPixel(int& x, int& y);

// For the sources of mouse input (backend, script): driver coordinates, or screen pixels.
void MouseMoveTo(int x, int y);
void MouseMoveToPixel(int x, int y);
void MouseSetButtons(int buttons);
void MouseTurnWheel(int steps);
// The wheel steps since the last call (negative up, as wheel drivers count them), taken.
int MouseTakeWheel();
void ResetMouse();

}  // namespace platform
