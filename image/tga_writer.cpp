#include "image/tga_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/settings.h"
#include "platform/dos_files.h"

namespace {

constexpr size_t kHeaderBytes = kTgaHeaderBytes;
constexpr size_t kFooterBytes = kTgaFooterBytes;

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

std::vector<uint8_t>& FileBuffer() {
    static std::vector<uint8_t> file;
    return file;
}

// Packets waiting for their write, one buffer for each thread that writes frames.
constexpr size_t kChunkBytes = 128 * 1024;

std::vector<uint8_t>& ChunkBuffer() {
    thread_local std::vector<uint8_t> chunk;
    return chunk;
}

// The run-length encoder works from a row of flags, one per pixel: does the pixel equal the
// next one? A packet then ends at the first flag that differs from its first pixel's (a run
// at the first unequal pixel, a literal packet before the first equal one), found for 19
// pixels at a time with one load and a bit scan. Frames have packets of a few pixels on
// average, so the time goes to this chain from one packet to the next, which is kept short
// and free of branches, and not to scanning pixels.
//
// Flag bits are laid out 3 to a pixel, bit 3k for pixel k of a segment of the row, so that a
// bit position is also the offset of the pixel's bytes. A segment holds a whole row of up
// to this many pixels; wider rows are done in several.
constexpr int kSegmentPixels = 2048;
constexpr int kFlagBytes = 3 * kSegmentPixels / 8 + 64;
// The flags of the 19 pixels a 64-bit window holds whole.
constexpr uint64_t kWindowFlags = 0x0049249249249249u;
// Packets are copied 64 bytes at a time, and may write that far past their own end.
constexpr int kCopyBytes = 64;
constexpr size_t kSlackBytes = kCopyBytes;

// Flags of 16 pixels from `p` at bits 0, 3, ..., 45. Reads within p[0..51].
inline uint64_t ChunkFlags(const uint8_t* p) {
#if defined(__SSE2__)
    // Byte b equals byte b + 3 in all three bytes of a pixel exactly when the pixel equals
    // the next.
    const auto equalBytes = [p](int at) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + 3));
        return static_cast<uint64_t>(
            static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b))));
    };
    const uint64_t m = equalBytes(0) | equalBytes(16) << 16 | equalBytes(32) << 32;
    return m & (m >> 1) & (m >> 2) & 0x0000249249249249u;
#else
    uint64_t flags = 0;
    for (int t = 0; t < 16; ++t)
        flags |= static_cast<uint64_t>(Pixel(p, t) == Pixel(p, t + 1)) << (3 * t);
    return flags;
#endif
}

// The flags of the segment's pixels [first, end), end = the row's end or first +
// kSegmentPixels; returns end. In the row's last segment the last pixel's flag is clear (a run
// stops there) and the flag just past it set (so does a literal packet).
int SegmentFlags(const uint8_t* row, int width, int first, uint8_t* flags) {
    const int end = width - first <= kSegmentPixels ? width : first + kSegmentPixels;
    const uint8_t* bytes = row + 3 * first;
    int c = 0;
    // Chunks of 16 pixels whose reads stay within the row and its spare byte.
    for (; 16 * c < end - first && first + 16 * c + 17 <= width; ++c) {
        const uint64_t chunk = ChunkFlags(bytes + 48 * c);
        std::memcpy(flags + 6 * c, &chunk, 8);
    }
    if (16 * c < end - first) {
        // The row's last pixels, fewer than 17: read from a copy with room past them.
        uint8_t last[64] = {};
        std::memcpy(last, bytes + 48 * c, static_cast<size_t>(3 * (width - first - 16 * c) + 1));
        const uint64_t chunk = ChunkFlags(last);
        std::memcpy(flags + 6 * c, &chunk, 8);
        ++c;
    }
    // Scans at the row's end look a few bytes past its flags.
    std::memset(flags + 6 * c + 2, 0, 16);
    if (end == width) {
        const int lastPixel = 3 * (width - 1 - first);
        flags[lastPixel >> 3] =
            static_cast<uint8_t>(flags[lastPixel >> 3] & ~(1u << (lastPixel & 7)));
        const int pastRow = 3 * (width - first);
        flags[pastRow >> 3] = static_cast<uint8_t>(flags[pastRow >> 3] | 1u << (pastRow & 7));
    }
    return end;
}

// The flags from bit `at` on; bits 0..56 are meaningful.
inline uint64_t Window(const uint8_t* flags, int at) {
    uint64_t window;
    std::memcpy(&window, flags + (at >> 3), 8);
    return window >> (at & 7);
}

// Run-length packets of one row; packets never reach into the next row. Returns the bytes
// written to `out`, at most 3W + ceil(W / 128); up to kSlackBytes past them may be
// overwritten.
size_t EncodeRow(const uint8_t* row, int width, uint8_t* out) {
    uint8_t* start = out;
    uint8_t flags[kFlagBytes];
    int first = 0;
    while (first < width) {
        const int end = SegmentFlags(row, width, first, flags);
        const uint8_t* bytes = row + 3 * first;
        // Offsets from the segment's first pixel, in bytes and so in flag bits. Packets of a
        // segment that ends inside the row start far enough from its end to look 128 pixels on.
        const int stop = 3 * ((end == width ? width : end - 160) - first);
        const int copyEnd = 3 * (width - first) - kCopyBytes;  // a copy from here stays in the row
        int at = 0;
        while (at < stop) {
            const uint64_t window = Window(flags, at);
            const uint64_t run = window & 1;
            const uint64_t ends = (window ^ (0 - run)) & kWindowFlags;
            if (ends != 0) {
                // A packet of at most 19 pixels. `found` is 3 x the pixels before its end; a run
                // also holds the pixel at its end.
                const int found = __builtin_ctzll(ends);
                const int isRun = static_cast<int>(run);
                const int runMask = -isRun;
                *out = static_cast<uint8_t>(found / 3 - 1 + (0x81 & runMask));
                const int copied = found ^ ((found ^ 3) & runMask);
                if (at <= copyEnd)
                    std::memcpy(out + 1, bytes + at, kCopyBytes);
                else
                    std::memcpy(out + 1, bytes + at, static_cast<size_t>(copied));
                out += 1 + copied;
                at += found + 3 * isRun;
                continue;
            }
            // A longer packet, of at most 128 pixels.
            int t = 19;
            while (t < 128) {
                const uint64_t more = (Window(flags, at + 3 * t) ^ (0 - run)) & kWindowFlags;
                if (more != 0) {
                    t += __builtin_ctzll(more) / 3;
                    break;
                }
                t += 19;
            }
            const int j = std::min(run != 0 ? t + 1 : t, 128);
            *out++ = static_cast<uint8_t>(run != 0 ? 0x80 + j - 1 : j - 1);
            const int copied = run != 0 ? 3 : 3 * j;
            if (at + copied <= copyEnd)
                for (int n = 0; n < copied; n += kCopyBytes)
                    std::memcpy(out + n, bytes + at + n, kCopyBytes);
            else
                std::memcpy(out, bytes + at, static_cast<size_t>(copied));
            out += copied;
            at += 3 * j;
        }
        first += at / 3;
    }
    return static_cast<size_t>(out - start);
}

}  // namespace

bool WriteFrameTga(const std::string& path, const TgaRowSource& source,
                   const TgaRowWritten& written, std::string& error) {
    const int width = settings.workWidth;
    const int height = settings.workHeight;
    const bool runLength = settings.rleCompress != 0;

    // The whole file is made in memory first: running out of memory must not leave a file
    // begun, and then it goes out as frames made elsewhere do.
    const size_t rowBytes = 3 * static_cast<size_t>(width > 0 ? width : 0);
    const size_t rows = static_cast<size_t>(height > 0 ? height : 0);
    std::vector<uint8_t>& rowBuffer = RowBuffer();
    std::vector<uint8_t>& fileBuffer = FileBuffer();
    rowBuffer.resize(rowBytes + 1);
    fileBuffer.resize(kHeaderBytes + rows * TgaRowLimit(width) + kFooterBytes);
    uint8_t* row = rowBuffer.data();
    uint8_t* out = fileBuffer.data();
    size_t used = FillHeader(out, width, height, runLength);
    for (int o = 0; o < height; ++o) {
        source(o, row);
        if (runLength) {
            used += EncodeRow(row, width, out + used);
        } else {
            std::memcpy(out + used, row, rowBytes);
            used += rowBytes;
        }
        written(o);
    }
    used += FillFooter(out + used);
    const platform::FilePiece file{out, used};
    std::string temp;
    return StageFrameTga(path, &file, 1, temp, error) && CommitFrameTga(temp, path, error);
}

void FillTgaHeader(uint8_t* header, int width, int height, bool runLength) {
    FillHeader(header, width, height, runLength);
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

bool StagePictureTga(const std::string& path, const uint8_t* picture, int width, int height,
                     bool runLength, const TgaRowWritten& written, std::string& temp,
                     std::string& error) {
    errno = 0;
    temp.clear();
    const size_t rowBytes = 3 * static_cast<size_t>(width > 0 ? width : 0);
    const size_t rows = static_cast<size_t>(height > 0 ? height : 0);
    uint8_t header[kHeaderBytes], footer[kFooterBytes];
    FillHeader(header, width, height, runLength);
    FillFooter(footer);
    platform::ReplacementWriter file;
    bool made = file.Begin(path);
    bool ok = made;
    if (ok && !runLength) {
        const platform::FilePiece pieces[] = {
            {header, kHeaderBytes}, {picture, rowBytes * rows}, {footer, kFooterBytes}};
        ok = file.Write(pieces, 3);
        if (written)
            for (int o = 0; o < height; ++o) written(o);
    } else if (ok) {
        // Packets go out a chunk at a time, from a buffer small enough to stay in the cache
        // between the encoder and the write.
        const size_t limit = TgaRowLimit(width);
        std::vector<uint8_t>& chunk = ChunkBuffer();
        chunk.resize(std::max<size_t>(kChunkBytes, 2 * limit));
        std::memcpy(chunk.data(), header, kHeaderBytes);
        size_t used = kHeaderBytes;
        for (size_t o = 0; ok && o < rows; ++o) {
            if (chunk.size() - used < limit) {
                const platform::FilePiece piece{chunk.data(), used};
                ok = file.Write(&piece, 1);
                used = 0;
            }
            used += EncodeRow(picture + o * rowBytes, width, chunk.data() + used);
            if (written) written(static_cast<int>(o));
        }
        // A row leaves at least its limit's slack after its packets, room for the footer.
        std::memcpy(chunk.data() + used, footer, kFooterBytes);
        const platform::FilePiece piece{chunk.data(), used + kFooterBytes};
        ok = ok && file.Write(&piece, 1);
    }
    if (ok && file.Finish(temp)) return true;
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
    return rowBytes + rowBytes / 384 + 2 + kSlackBytes;
}
