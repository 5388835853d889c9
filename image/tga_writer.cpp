#include "image/tga_writer.h"

#include <cstdio>
#include <cstring>

#include "app/program_end.h"
#include "app/settings.h"
#include "image/far_block.h"
#include "platform/dos_files.h"
#include "platform/terminal.h"
#include "ui/video_modes.h"

namespace {

constexpr size_t kHeaderBytes = 18;
constexpr size_t kFooterBytes = 26;
// Output is gathered into blocks of at least this size before it is written.
constexpr size_t kOutputBytes = size_t{1} << 20;

// A frame that cannot be written is as lost as one that cannot be created, and is reported
// the same way.
[[noreturn]] void Abort(const std::string& path) {
    ReturnToTextMode();
    platform::TextPrintf("\nError opening: %s\nProgram aborted!\n", path.c_str());
    EndProgram(0);
}

void PutLittle16(uint8_t* to, int value) {
    to[0] = static_cast<uint8_t>(value & 0xFF);
    to[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

size_t FillHeader(uint8_t* header, int width, int height, bool runLength) {
    std::memset(header, 0, kHeaderBytes);
    header[2] = runLength ? 10 : 2;
    PutLittle16(header + 10, height);  // y-origin: the height, not 0
    PutLittle16(header + 12, width);
    PutLittle16(header + 14, height);
    header[16] = 24;
    header[17] = 0;  // bottom-up rows, pixels left to right
    return kHeaderBytes;
}

size_t FillFooter(uint8_t* footer) {
    std::memset(footer, 0, 8);  // extension area and developer directory offsets
    std::memcpy(footer + 8, "TRUEVISION-XFILE.", 17);
    footer[25] = 0;
    return kFooterBytes;
}

bool Same(const uint8_t* a, const uint8_t* b) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// Run-length packets of one row; packets never reach into the next row. Returns the bytes
// written to `out`, at most 3W + ceil(W / 128).
size_t EncodeRow(const uint8_t* row, int width, uint8_t* out) {
    uint8_t* start = out;
    int i = 0;
    while (i < width) {
        const uint8_t* pixel = row + 3 * i;
        if (i + 1 < width && Same(pixel, pixel + 3)) {
            int j = 2;
            while (j < 128 && i + j < width && Same(row + 3 * (i + j), pixel)) ++j;
            *out++ = static_cast<uint8_t>(0x80 + (j - 1));
            out[0] = pixel[0];
            out[1] = pixel[1];
            out[2] = pixel[2];
            out += 3;
            i += j;
        } else {
            // A pixel that equals its successor opens the next packet, a run.
            int j = 1;
            while (j < 128 && i + j < width &&
                   !(i + j + 1 < width && Same(row + 3 * (i + j), row + 3 * (i + j + 1))))
                ++j;
            *out++ = static_cast<uint8_t>(j - 1);
            std::memcpy(out, pixel, static_cast<size_t>(3 * j));
            out += 3 * j;
            i += j;
        }
    }
    return static_cast<size_t>(out - start);
}

}  // namespace

void WriteFrameTga(const std::string& path, const TgaRowSource& source,
                   const TgaRowWritten& written) {
    const int width = settings.workWidth;
    const int height = settings.workHeight;
    const bool runLength = settings.rleCompress != 0;

    std::FILE* file = platform::OpenStream(path.c_str(), "wb");
    if (file == nullptr) Abort(path);

    const size_t rowBytes = 3 * static_cast<size_t>(width > 0 ? width : 0);
    const size_t rowLimit = rowBytes + rowBytes / 384 + 2;
    FarBlock row(rowBytes);
    FarBlock output(kOutputBytes + rowLimit + kHeaderBytes + kFooterBytes);
    uint8_t* out = output.bytes();
    size_t used = FillHeader(out, width, height, runLength);

    auto flush = [&] {
        if (used > 0 && std::fwrite(out, 1, used, file) != used) Abort(path);
        used = 0;
    };
    for (int o = 0; o < height; ++o) {
        source(o, row.bytes());
        if (runLength) {
            used += EncodeRow(row.bytes(), width, out + used);
        } else {
            std::memcpy(out + used, row.bytes(), rowBytes);
            used += rowBytes;
        }
        if (used >= kOutputBytes) flush();
        written(o);
    }
    used += FillFooter(out + used);
    flush();
    if (platform::CloseStream(file) != 0) Abort(path);
}
