#include "image/tga_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/settings.h"
#include "platform/dos_files.h"

namespace {

constexpr size_t kHeaderBytes = kTgaHeaderBytes;
constexpr size_t kFooterBytes = kTgaFooterBytes;
// Output is gathered into blocks of at least this size before it is written.
constexpr size_t kOutputBytes = size_t{1} << 20;

std::string Cause(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno != 0 ? errno : EIO);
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

// A pixel's three bytes as one number, read with one load: the row buffer has a spare byte
// past its end, so the fourth byte read is always inside it.
inline uint32_t Pixel(const uint8_t* row, int i) {
    uint32_t v = 0;
    std::memcpy(&v, row + 3 * i, 4);
    return v & 0xFFFFFFu;
}

// The writer's buffers live from frame to frame: a sequence writes hundreds of frames, and a
// fresh megabyte for each would cost more than encoding it.
std::vector<uint8_t>& RowBuffer() {
    static std::vector<uint8_t> row;
    return row;
}

std::vector<uint8_t>& OutputBuffer() {
    static std::vector<uint8_t> output;
    return output;
}

// Run-length packets of one row; packets never reach into the next row. Returns the bytes
// written to `out`, at most 3W + ceil(W / 128).
size_t EncodeRow(const uint8_t* row, int width, uint8_t* out) {
    uint8_t* start = out;
    int i = 0;
    while (i < width) {
        const uint32_t pixel = Pixel(row, i);
        if (i + 1 < width && Pixel(row, i + 1) == pixel) {
            int j = 2;
            while (j < 128 && i + j < width && Pixel(row, i + j) == pixel) ++j;
            *out++ = static_cast<uint8_t>(0x80 + (j - 1));
            std::memcpy(out, row + 3 * i, 3);
            out += 3;
            i += j;
        } else {
            // A pixel that equals its successor opens the next packet, a run. Only the packet's
            // last possible pixel can be the row's last, so the loop needs no bounds test.
            const int limit = width - i < 128 ? width - i : 128;
            int j = 1;
            uint32_t next = i + 1 < width ? Pixel(row, i + 1) : 0;
            while (j < limit - 1) {
                const uint32_t after = Pixel(row, i + j + 1);
                if (next == after) break;
                next = after;
                ++j;
            }
            if (j == limit - 1 && (i + j + 1 >= width || next != Pixel(row, i + j + 1))) ++j;
            *out++ = static_cast<uint8_t>(j - 1);
            std::memcpy(out, row + 3 * i, static_cast<size_t>(3 * j));
            out += 3 * j;
            i += j;
        }
    }
    return static_cast<size_t>(out - start);
}

}  // namespace

bool WriteFrameTga(const std::string& path, const TgaRowSource& source,
                   const TgaRowWritten& written, std::string& error) {
    const int width = settings.workWidth;
    const int height = settings.workHeight;
    const bool runLength = settings.rleCompress != 0;

    // The buffers come first: running out of memory must not leave a file begun.
    const size_t rowBytes = 3 * static_cast<size_t>(width > 0 ? width : 0);
    const size_t rowLimit = TgaRowLimit(width);
    std::vector<uint8_t>& rowBuffer = RowBuffer();
    std::vector<uint8_t>& outputBuffer = OutputBuffer();
    rowBuffer.resize(rowBytes + 1);
    outputBuffer.resize(kOutputBytes + rowLimit + kHeaderBytes + kFooterBytes);
    uint8_t* row = rowBuffer.data();
    uint8_t* out = outputBuffer.data();
    size_t used = FillHeader(out, width, height, runLength);

    std::string temp;
    errno = 0;
    std::FILE* file = nullptr;
    if (platform::BeginReplacement(path, temp)) file = platform::OpenStream(temp.c_str(), "wb");
    if (file == nullptr) {
        error = Cause("Error opening", path);
        if (!temp.empty()) platform::DiscardReplacement(temp);
        return false;
    }
    auto fail = [&] {
        error = Cause("Error writing", path);
        platform::CloseStream(file);
        platform::DiscardReplacement(temp);
        return false;
    };
    auto flush = [&] {
        const bool ok = used == 0 || std::fwrite(out, 1, used, file) == used;
        used = 0;
        return ok;
    };
    for (int o = 0; o < height; ++o) {
        source(o, row);
        if (runLength) {
            used += EncodeRow(row, width, out + used);
        } else {
            std::memcpy(out + used, row, rowBytes);
            used += rowBytes;
        }
        if (used >= kOutputBytes && !flush()) return fail();
        written(o);
    }
    used += FillFooter(out + used);
    if (!flush() || std::fflush(file) != 0) return fail();
    if (platform::CloseStream(file) != 0) {
        error = Cause("Error writing", path);
        platform::DiscardReplacement(temp);
        return false;
    }
    if (!platform::CommitReplacement(temp, path)) {
        error = Cause("Error writing", path);
        platform::DiscardReplacement(temp);
        return false;
    }
    return true;
}

void FillTgaHeader(uint8_t* header) {
    FillHeader(header, settings.workWidth, settings.workHeight, settings.rleCompress != 0);
}

void FillTgaFooter(uint8_t* footer) {
    FillFooter(footer);
}

bool StageFrameTga(const std::string& path, const platform::FilePiece* pieces, size_t count,
                   std::string& temp, std::string& error) {
    errno = 0;
    bool made = false;
    if (platform::WriteReplacement(path, pieces, count, temp, made)) return true;
    error = Cause(made ? "Error writing" : "Error opening", path);
    temp.clear();
    return false;
}

bool CommitFrameTga(const std::string& temp, const std::string& path, std::string& error) {
    errno = 0;
    if (platform::CommitReplacement(temp, path)) return true;
    error = Cause("Error writing", path);
    platform::DiscardReplacement(temp);
    return false;
}

void DropFrameTga(const std::string& temp) {
    platform::DiscardReplacement(temp);
}

size_t EncodeTgaRow(const uint8_t* row, int width, uint8_t* out) {
    return EncodeRow(row, width, out);
}

size_t TgaRowLimit(int width) {
    const size_t rowBytes = 3 * static_cast<size_t>(width > 0 ? width : 0);
    return rowBytes + rowBytes / 384 + 2;
}
