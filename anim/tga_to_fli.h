// Frames first .. last of a written TGA sequence as one FLI animation, with one 256-colour
// palette chosen by popularity over all frames.
#pragma once

#include <cstdint>
#include <string>

class RunReport;

// Colour bins (blue >> 4, green >> 4, red >> 4) at jb x 256 + jg x 16 + jr.
constexpr int kFliBins = 4096;

// Entries 1..255 from the most counted bins, bin (0, 0, 0) excluded; entry 0 black. Every
// chosen bin's count becomes minus its entry, so the table then maps bins to entries. `palette`
// gets 256 red, green, blue triples in 0..63.
void ChoosePopularPalette(int32_t* bins, uint8_t* palette);
// The palette entry of one pixel through the bin cache, else the nearest entry.
uint8_t MapToPalette(const int32_t* bins, const uint8_t* palette, uint8_t blue, uint8_t green,
                     uint8_t red);

// Builds the animation at `fliPath` from the frames named by outputDir and `prefix`, all or
// nothing, shown by `report`: an earlier file at `fliPath` is replaced only by a complete
// animation. Returns false when the animation could not be made (the user has been told why,
// with the cause).
bool ConvertToFli(RunReport& report, const std::string& fliPath, int first, int last,
                  const std::string& prefix);
