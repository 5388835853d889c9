// The display colours of the two images, 62 entries of blue, green, red each, computed by the
// colour reduction from the images. Declared here until image/colour_reduction.h provides them;
// the two declarations must then become one.
#pragma once

#include <cstdint>

extern uint8_t LeftColours[62][3];
extern uint8_t RightColours[62][3];
