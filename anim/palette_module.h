// What the palette module (libimagequant, opened only when a GIF is asked for) offers the core:
// the 256 colours that show one frame best. Both sides include this file and nothing else of
// each other.
#pragma once

#include <cstdint>

extern "C" {

struct PaletteModuleTable {
    // A palette for the width x height frame `bgr` (blue, green, red, top row first), made from
    // every `step`-th pixel of every `step`-th row: `rgb` gets `*colours` (1 to 256) red, green,
    // blue triples. Runs on the calling thread alone, so frames can be made side by side, each
    // the same whatever else runs. 0 with the reason (reasonSize bytes, terminated) when it
    // fails.
    int (*makePalette)(const uint8_t* bgr, int width, int height, int step, uint8_t* rgb,
                       int* colours, char* reason, int reasonSize);
};
}

// The module's one entry: `const PaletteModuleTable* tarvik_palette_module()`.
#define TARVIK_PALETTE_MODULE_ENTRY "tarvik_palette_module"
