// The mouse driver (interrupt 33h). Positions are the driver's coordinates: screen pixels of
// the current mode, within the range the program set.
#pragma once

namespace platform {

struct MouseStatus {
    int buttons = 0;  // bit 0 left, bit 1 right
    int x = 0;
    int y = 0;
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

// For the sources of mouse input (backend, script).
void MouseMoveTo(int x, int y);
void MouseSetButtons(int buttons);
void ResetMouse();

}  // namespace platform
