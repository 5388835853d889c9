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

// Writes the whole file (W x H of the working size, image type from rleCompress), all or
// nothing: under a temporary name beside `path`, renamed over it once every byte is written and
// the file closed. On failure the temporary file is removed, an earlier file at `path` is kept,
// `error` names the cause ("Error writing PATH: No space left on device") and the result is false.
// With `ready` the rows come ready made and `source` is not asked.
bool WriteFrameTga(const std::string& path, const TgaRowSource& source,
                   const TgaRowWritten& written, std::string& error,
                   const TgaRowBytes& ready = nullptr);

// The run-length packets of one row of `width` pixels (3 bytes each, with a spare byte past
// the row's end), packets never reaching into the next row; at most 3W + ceil(W / 128) bytes.
size_t EncodeTgaRow(const uint8_t* row, int width, uint8_t* out);
// Room enough for the packets of one row of `width` pixels.
size_t TgaRowLimit(int width);
