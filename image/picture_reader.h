// PNG and JPEG pictures, told by their content whatever their name, loaded the way the TGA
// reader loads its files: working size, panel scale, store and resampling.
#pragma once

#include <string>

// False when the file cannot be opened or is neither a PNG nor a JPEG (the usual readers then
// speak). Otherwise the picture is stored as image 1 (SlotLeft) or 2 (SlotRight) and true is
// returned; a picture that cannot be decoded prints why and ends the run with exit code 1.
bool ReadPictureIfKnown(const std::string& path, int image);
