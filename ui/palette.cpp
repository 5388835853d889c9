/*
 * Builds the palette for the current colour settings, loads it and points uiColors at matching
 * entries, so interface drawing relies on LoadPalette having run. The 256-colour schemes fill the
 * shared table; the 16-colour one packs its own list and leaves the table alone.
 */
#include "ui/palette.h"

#include "base/settings.h"
#include "image/colour_reduction.h"
#include "platform/graphics_library.h"
#include "platform/video_adapter.h"

UiColors uiColors;

const uint8_t kMeshColours[5][3] = {{63, 0, 0}, {0, 63, 0}, {0, 0, 63}, {63, 63, 0}, {0, 63, 63}};

namespace {

uint8_t table[768] = {};

void Set(int i, uint8_t r, uint8_t g, uint8_t b) {
    table[3 * i] = r;
    table[3 * i + 1] = g;
    table[3 * i + 2] = b;
}

// Dividing by 4 turns 8-bit levels into the 6 bits the DAC takes: 255 becomes 63.
void SetFromBgr(int i, const uint8_t bgr[3]) {
    Set(i, static_cast<uint8_t>(bgr[2] / 4), static_cast<uint8_t>(bgr[1] / 4),
        static_cast<uint8_t>(bgr[0] / 4));
}

}  // namespace

const uint8_t* PaletteTable() {
    return table;
}

void LoadPalette() {
    // A mesh colour outside 0 to 4 falls back to the first, red.
    int m = settings.meshColor >= 0 && settings.meshColor < 5 ? settings.meshColor : 0;
    const uint8_t* mesh = kMeshColours[m];
    if (settings.colorCount == 256) {
        if (settings.colorDisplay == 0) {
            for (int i = 0; i < 64; ++i)
                Set(i, static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i));
            // Complementing any grey gives 192 to 255, so mesh lines show in the mesh colour.
            for (int i = 64; i < 256; ++i) Set(i, mesh[0], mesh[1], mesh[2]);
            uiColors = UiColors{63, 39, 30, 255};
        } else {
            Set(0, 0, 0, 0);
            Set(1, 30, 30, 30);
            Set(2, 39, 39, 39);
            Set(3, 63, 63, 63);
            // The left colours fill 4 to 65 and the right ones 66 to 127, whose complements all
            // fall in the mesh half.
            for (int i = 0; i < 62; ++i) {
                SetFromBgr(4 + i, LeftColours[i]);
                SetFromBgr(66 + i, RightColours[i]);
            }
            for (int i = 128; i < 256; ++i) Set(i, mesh[0], mesh[1], mesh[2]);
            uiColors = UiColors{3, 2, 1, 255};
        }
        // The BIOS call runs with interrupts disabled; nothing interrupts the emulated DAC load.
        platform::BiosSetDacBlock(0, 256, table);
        platform::BiosSetOverscan(0);
        return;
    }
    uiColors = UiColors{7, 5, 4, 14};
    int32_t colours[16];
    for (int c = 0; c < 8; ++c) {
        // The greys stop short of white: entry 7 gives 55.
        int32_t level = static_cast<int32_t>(c * 0.125 * 63);
        colours[c] = level * 65536 + level * 256 + level;
    }
    for (int c = 8; c < 16; ++c) colours[c] = mesh[2] * 65536 + mesh[1] * 256 + mesh[0];
    platform::GfxRemapAllPalette(colours);
}
