// Colour reduction for the 256-colour display modes: a 62-colour table per image, chosen by
// popularity from a histogram of 4-bit bins, and the 8-bit display copies LeftIndex and
// RightIndex, whose bytes are indices into the display palette.
//
// Palette ranges the indices rely on: grey display 0..63 is the grey ramp; colour display
// 4..65 shows LeftColours and 66..127 RightColours (each component / 4), and 63 is
// LeftColours[59], so pure white goes to 3, the interface white (63 in the grey display). 0 is
// black in both.
#pragma once

#include <cstdint>

constexpr int kTableColours = 62;

// Blue, green, red: each the lower corner of the chosen bin (bin number x 16).
extern uint8_t LeftColours[kTableColours][3];
extern uint8_t RightColours[kTableColours][3];

// The histogram and 62-entry table of SlotLeft, then of SlotRight.
void BuildColourTables();
// The 62-entry popularity table of one image's histogram (4096 bins, blue bin slowest, red
// fastest); the counts are used up. Kept apart for tests.
void ChooseTableColours(int32_t* histogram, uint8_t (*table)[3]);

// The palette index 0..127 of one pixel for image 1 (LeftColours) or 2 (RightColours), in the
// grey or colour display as colorDisplay says.
uint8_t DisplayIndex(uint8_t blue, uint8_t green, uint8_t red, int image);

// Fills every row of LeftIndex from SlotLeft and of RightIndex from SlotRight, showing the
// percentage done: in text mode on the line below the "Mapping colors..." message, in graphics
// mode through the hooks below.
void MapDisplayCopies();

// The percentage shown after row i of image 1 or 2 (H rows each): 0..49 over the left image,
// 50..99 over the right one.
int MapPercent(int i, int height, int image);

// The text row (from 1) of the text-mode percentage: the line after "Mapping colors...".
// Image loading sets it from the lines it has printed.
extern int mapPercentTextRow;

// The graphics-mode percentage display belongs to the screen, which installs these: the label
// "percent" at layout (350, y), then each new value at (320, y) after clearing the previous one,
// y = 168 in the colour display and 150 in the grey one. Until then they draw nothing.
struct MapPercentHooks {
    void (*drawLabel)(int y) = [](int) {};
    void (*drawValue)(int y, int percent) = [](int, int) {};
};
extern MapPercentHooks mapPercentHooks;
