// The morph view (V): the right panel shows one frame of the current sequence, made by the same
// renderer that makes the frames of "Kivo!", into memory.
#pragma once

#include <cstdint>
#include <vector>

// Frame f of the run (0 for frame 1, as the run counts) with the meshes and settings as they
// are now: the picture's bytes as the frame file holds them (blue, green, red; bottom row
// first), W x H x 3.
void RenderMorphFrame(int16_t f, std::vector<uint8_t>& picture);
