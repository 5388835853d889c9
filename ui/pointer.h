// The software mouse pointer, drawn by complementing pixels in the pointer colour.
#pragma once

#include <cstdint>

struct Pointer {
    int16_t x = 0;        // layout units, 0..640
    int16_t y = 0;        // 0..480
    int16_t buttons = 0;  // bit 0 left, bit 1 right
    int16_t shown = 0;    // 1 drawn, -1 hidden, 0 at start (hidden, nothing drawn)
};

extern Pointer pointer;

// Starts the mouse: in the 256-colour modes the kit's handling over the whole screen, in the
// 16-colour mode the driver's range 0..639 x 0..479.
void StartMouse();
// Reads the position and moves the drawn pointer with it.
void UpdatePointer();
void ShowPointer();
void HidePointer();
// The driver's button state, or `previous` when no driver is installed.
int16_t ReadMouse(int16_t previous);
// Reads the mouse until neither the left nor the right button alone is down.
void WaitForRelease();
// 1 when the pointer is inside the rectangle, edges included.
int PointerIn(int x1, int y1, int x2, int y2);
// The pointer image at (x, y), complemented (drawing it twice restores the screen).
void XorPointerImage(int x, int y);
// Forgets the drawn image before a full redraw: the next UpdatePointer draws it afresh.
void ForgetPointerImage();
