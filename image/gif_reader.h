// The GIF reader: non-interlaced 256-colour GIF87a and GIF89a files, LZW minimum code size 8.
#pragma once

#include <string>

// Reads the first image of the file into SlotLeft (image 1) or SlotRight (image 2), resampled
// to the working size. The left image fixes the working size where the command line did not,
// sets the panel scale and allocates the store. Every failure prints its message and ends the
// program with exit code 0.
void ReadGif(const std::string& path, int image);
