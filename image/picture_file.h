// A picture file read once, whole, for the decoders to work over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/picture_status.h"

// CannotOpen or IsDirectory when the file cannot be had. A read that fails part-way keeps the
// bytes that came and sets `readFailed`: the decoders then find the file short, as they would
// have found it when reading it themselves.
PictureStatus ReadPictureFile(const std::string& path, std::vector<uint8_t>& bytes,
                              bool& readFailed);
