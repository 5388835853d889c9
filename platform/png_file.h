// PNG files of the emulated screen (screenshots).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// 0xRRGGBB pixels, row by row. False when the file cannot be written.
bool WritePng(const std::string& path, const uint32_t* pixels, int width, int height);
// Reads an 8-bit RGB or RGBA PNG into 0xRRGGBB pixels (tests compare screenshots with it).
bool ReadPng(const std::string& path, std::vector<uint32_t>& pixels, int& width, int& height);

}  // namespace platform
