// The screen palette of the current display scheme and the interface colours.
#pragma once

#include <cstdint>

struct UiColors {
    uint8_t light = 3;
    uint8_t face = 2;
    uint8_t dark = 1;
    uint8_t pointer = 255;
};

extern UiColors uiColors;

// The five mesh colours (red, green, blue, yellow, cyan) as 6-bit red, green, blue.
extern const uint8_t kMeshColours[5][3];

// Builds and loads the palette of the current mode and scheme, and sets uiColors.
void LoadPalette();
// The 768-byte table the last LoadPalette loaded in a 256-colour mode (red, green, blue).
const uint8_t* PaletteTable();
