// Loading of the two images at start-up, in text mode, with the display copies they need.
#pragma once

#include <string>

// True when the reader for this name is the TGA reader: the last three characters, in any
// letter case, read "TGA". Every other name goes to the GIF reader.
bool IsTgaName(const std::string& path);

// Reads the left image into SlotLeft and the right one into SlotRight (the left image fixes
// the working size and allocates the store), then builds the colour tables when colorDisplay
// is set and the display copies when mode256 is set. A picture that cannot be had ends the program
// (image/picture_loader.h).
void LoadImages(const std::string& leftPath, const std::string& rightPath);
