// One output frame as a 24-bit TGA file, plain or run-length encoded, with the TGA 2.0 footer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Gives output row o (file order: the picture's bottom row first) as W pixels of blue, green,
// red into `row` (3W bytes).
using TgaRowSource = std::function<void(int o, uint8_t* row)>;
// Told after row o has been written.
using TgaRowWritten = std::function<void(int o)>;

// Writes the whole file (W x H of the working size, image type from rleCompress). When the file
// cannot be created or written, the program ends with its "Error opening" message.
void WriteFrameTga(const std::string& path, const TgaRowSource& source,
                   const TgaRowWritten& written);
