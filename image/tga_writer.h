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

// Row o's bytes as they go into the file (its run-length packets, or the raw row), made
// elsewhere, such as on a frame worker; returns their count.
using TgaRowBytes = std::function<size_t(int o, uint8_t* out)>;

// Writes the whole file (W x H of the working size, image type from rleCompress). When the file
// cannot be created or written, the program ends with its "Error opening" message. With
// `ready` the rows come ready made and `source` is not asked.
void WriteFrameTga(const std::string& path, const TgaRowSource& source,
                   const TgaRowWritten& written, const TgaRowBytes& ready = nullptr);

// The run-length packets of one row of `width` pixels (3 bytes each, with a spare byte past
// the row's end), packets never reaching into the next row; at most 3W + ceil(W / 128) bytes.
size_t EncodeTgaRow(const uint8_t* row, int width, uint8_t* out);
