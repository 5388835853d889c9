// Keeping the screen under a popup: in the 256-colour modes in the image store's scratch area
// (one area at a time), in the 16-colour mode in a graphics-library block.
#pragma once

#include <cstdint>

void SaveScreenArea(int x1, int y1, int x2, int y2);
void RestoreScreenArea(int x1, int y1, int x2, int y2);

// 16-colour mode: a block holding the layout rectangle, or put back and freed.
uint8_t* SaveScreenBlock(int x1, int y1, int x2, int y2);
void RestoreScreenBlock(int x1, int y1, uint8_t* block);
