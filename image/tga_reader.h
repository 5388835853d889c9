// The TGA reader: 24-bit true-colour files, uncompressed (type 2) or run-length encoded
// (type 10), bottom-up or top-down.
#pragma once

#include <string>

// Reads the file into SlotLeft (image 1) or SlotRight (image 2), resampled to the working size.
// The left image fixes the working size where the command line did not, sets the panel scale
// and allocates the store. Every failure prints its message and ends the program: exit code 0
// when the file cannot be opened, 1 when its content is refused.
void ReadTga(const std::string& path, int image);
