// One output frame as a 24-bit TGA file, plain or run-length encoded, with the TGA 2.0 footer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/dos_files.h"

// Gives output row o (file order: the picture's bottom row first) as W pixels of blue, green,
// red into `row` (3W bytes).
using TgaRowSource = std::function<void(int o, uint8_t* row)>;
// Told after row o is made.
using TgaRowWritten = std::function<void(int o)>;

// Writes the whole file (W x H of the working size, image type from rleCompress), all or
// nothing: under a temporary name beside `path`, renamed over it once every byte is written and
// the file closed. On failure the temporary file is removed, an earlier file at `path` is kept,
// `error` names the cause ("Error writing PATH: No space left on device") and the result is false.
bool WriteFrameTga(const std::string& path, const TgaRowSource& source,
                   const TgaRowWritten& written, std::string& error);

// A frame whose file is made whole in memory (a header, the rows in file order, a footer) is
// written in two steps, so that frame workers can write theirs while the program's thread keeps
// the files in frame order. StageFrameTga, on any thread, writes the bytes under a temporary
// name beside `path`; CommitFrameTga puts that file in place; DropFrameTga removes it. Failures
// leave nothing behind and are told as WriteFrameTga tells them.
constexpr size_t kTgaHeaderBytes = 18;
constexpr size_t kTgaFooterBytes = 26;
// The header and the footer of a frame of width x height, run-length packets or raw rows.
void FillTgaHeader(uint8_t* header, int width, int height, bool runLength);
void FillTgaFooter(uint8_t* footer);
bool StageFrameTga(const std::string& path, const platform::FilePiece* pieces, size_t count,
                   std::string& temp, std::string& error);
// The file of a picture of width x height held as the file holds it (rows bottom first, 3
// bytes a pixel, one more byte readable past the last row), run-length packets or raw rows,
// staged as StageFrameTga stages it. The packets are made a few rows ahead of the write, never
// for the whole picture at once; `written(o)` after file row o, when given.
bool StagePictureTga(const std::string& path, const uint8_t* picture, int width, int height,
                     bool runLength, const TgaRowWritten& written, std::string& temp,
                     std::string& error);
bool CommitFrameTga(const std::string& temp, const std::string& path, std::string& error);
void DropFrameTga(const std::string& temp);

// The run-length packets of one row of `width` pixels (3 bytes each, with a spare byte past
// the row's end), packets never reaching into the next row; at most 3W + ceil(W / 128) bytes.
// `out` must have TgaRowLimit(width) bytes of room: the bytes past the packets, up to there,
// may be overwritten.
size_t EncodeTgaRow(const uint8_t* row, int width, uint8_t* out);
// Room enough for the packets of one row of `width` pixels, and for what the encoder writes past
// them.
size_t TgaRowLimit(int width);
