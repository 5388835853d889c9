// Video modes and screen geometry: the four modes, the 640x480 layout space and its conversion
// to pixels, and direct access to runs of screen pixels in the 256-colour modes.
#pragma once

#include <cstdint>
#include <string>

// Sets the mode named by an option word ("/1024", "/800", "/640", "/640-16"), or the best one
// the adapter offers for any other word; sets videoMode, screenWidth, colorCount and mode256.
// Ends the program with the mode's message (exit code 0) when it cannot be set.
void SetVideoMode(const std::string& word);
// 1 when a VESA BIOS answers, else 0.
int ProbeVesa();
// Window granularity in KB of the current 256-colour mode.
int ReadModeInfo();
// Positions the VESA window on bank n (units of the granularity).
void SelectBank(int n);

// Runs of n pixels of screen row y from column x (pixels); 256-colour modes only.
void ReadScreenRun(int x, int y, int n, uint8_t* buffer);
void WriteScreenRun(const uint8_t* buffer, int x, int y, int n);

// Layout units to pixels: trunc(v x screenWidth x 0.0015625).
int LayoutToPixel(double v);
// Pixels to layout units: trunc(pixel x (640 / screenWidth)), not clamped.
int PixelToLayout(int pixel);
// screenWidth / 640 in single precision (the panels and overlays scale with it).
float LayoutFactor();
// The layout window (0, 0)-(640, 480) over the whole screen.
void SetLayoutWindow();
// The window granularity in bytes (bankGranularity, or read from the BIOS when not yet set).
int32_t BankBytes();
