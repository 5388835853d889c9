// Loading of the two images at start-up, in text mode, with the display copies they need.
#pragma once

#include <string>

// Reads the left image into SlotLeft and the right one into SlotRight (the left image fixes
// the working size and allocates the store), then builds the colour tables when colorDisplay
// is set and the display copies when mode256 is set. A picture that cannot be had ends the program
// (image/picture_loader.h).
void LoadImages(const std::string& leftPath, const std::string& rightPath);
