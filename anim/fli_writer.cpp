/*
 * Builds FLI frames in a memory buffer and appends them to a file through a DOS handle; frames can
 * also be decoded back into a screen. FliBuildFrame sets chunks one after another behind a frame
 * header, and each chunk builder returns the end of its chunk, where the next one starts. The
 * calls go FliCreate, FliWriteFrame for the pictures in order, then FliFinish, with the same
 * handle and FliHeader throughout. The header gathers size and frame count in memory until
 * FliFinish puts them into the file, and frames land wherever the handle stands.
 */
#include "anim/fli_writer.h"

#include <cstring>

#include "platform/dos_files.h"
#include "platform/dos_heap.h"

namespace {

constexpr uint16_t kFrameMagic = 0xF1FA;
constexpr int kFrameHeaderBytes = 16;
constexpr int kChunkHeaderBytes = 6;
constexpr int kPaletteBytes = 768;
// Compressed pixel data past this size is replaced by a raw copy of the screen.
constexpr int kCompressedLimit = 59999;
// DOS writes at most this much at once.
constexpr size_t kWriteBlock = 49152;

void Put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
void Put32(uint8_t* p, uint32_t v) {
    Put16(p, v & 0xFFFF);
    Put16(p + 2, v >> 16);
}
uint32_t Get16(const uint8_t* p) {
    return static_cast<uint32_t>(p[0] | (p[1] << 8));
}
uint32_t Get32(const uint8_t* p) {
    return Get16(p) | (Get16(p + 2) << 16);
}

// Closes a chunk that began at `start` and whose data ends at `end`: size (padded to even) and
// type; returns the end after padding.
uint8_t* CloseChunk(uint8_t* start, uint8_t* end, int type) {
    // The pad byte counts in the size, so a reader adding the size to the chunk's start lands on
    // the next chunk. One changed colour takes 6 + 2 + 2 + 3 = 13 bytes, stored as 14.
    if ((end - start) & 1) *end++ = 0;
    Put32(start, static_cast<uint32_t>(end - start));
    Put16(start + 4, static_cast<uint32_t>(type));
    return end;
}

uint8_t* FullColourChunk(uint8_t* chunk, const uint8_t* palette) {
    uint8_t* p = chunk + kChunkHeaderBytes;
    Put16(p, 1);
    p[2] = 0;  // skip
    p[3] = 0;  // count 0 means 256
    std::memcpy(p + 4, palette, kPaletteBytes);
    return CloseChunk(chunk, p + 4 + kPaletteBytes, kFliChunkColour);
}

// Packets for every stretch of changed colours; null when nothing changed.
uint8_t* DeltaColourChunk(uint8_t* chunk, const uint8_t* palette, const uint8_t* previous) {
    if (std::memcmp(palette, previous, kPaletteBytes) == 0) return nullptr;
    // Leaves room for the packet count, known only after the loop. If colours 3, 4 and 10 changed,
    // the packets are skip 3, count 2 and skip 5, count 1: the second skip runs from colour 5,
    // where the first packet ended.
    uint8_t* p = chunk + kChunkHeaderBytes + 2;
    uint32_t packets = 0;
    int done = 0;  // colours covered by the packets so far
    int c = 0;
    while (c < 256) {
        if (std::memcmp(palette + 3 * c, previous + 3 * c, 3) == 0) {
            ++c;
            continue;
        }
        int end = c + 1;
        while (end < 256 && std::memcmp(palette + 3 * end, previous + 3 * end, 3) != 0) ++end;
        *p++ = static_cast<uint8_t>(c - done);
        *p++ = static_cast<uint8_t>((end - c) & 0xFF);  // 256 is written as 0
        std::memcpy(p, palette + 3 * c, static_cast<size_t>(3 * (end - c)));
        p += 3 * (end - c);
        ++packets;
        done = end;
        c = end;
    }
    Put16(chunk + kChunkHeaderBytes, packets);
    return CloseChunk(chunk, p, kFliChunkColour);
}

uint8_t* CopyChunk(uint8_t* chunk, const uint8_t* pixels) {
    std::memcpy(chunk + kChunkHeaderBytes, pixels, kFliPixels);
    return CloseChunk(chunk, chunk + kChunkHeaderBytes + kFliPixels, kFliChunkCopy);
}

// Writes literal packets of at most 127 pixels, their size negated: 300 pixels become 127, 127 and
// 46. A count of 0 writes nothing, so callers need not check whether pixels are pending.
uint8_t* FlushLiterals(uint8_t* p, const uint8_t* from, int count, int& packets) {
    while (count > 0) {
        const int n = count < 127 ? count : 127;
        *p++ = static_cast<uint8_t>(-n);
        std::memcpy(p, from, static_cast<size_t>(n));
        p += n;
        from += n;
        count -= n;
        ++packets;
    }
    return p;
}

// Codes one row as a packet count and packets: a positive size repeats the next byte, a negative
// one copies that many bytes. Pixels that start no run of three gather as literals and are flushed
// before the next run. A row of one colour becomes runs of 127, 127 and 66, seven bytes with the
// count.
uint8_t* ByteRunRow(uint8_t* p, const uint8_t* row) {
    uint8_t* countByte = p++;
    int packets = 0;
    int x = 0;
    int literalStart = 0;
    int literals = 0;
    // With two pixels or fewer left no run of three can start; they join the pending literals
    // after the loop.
    while (kFliWidth - x > 2) {
        const int remaining = kFliWidth - x;
        const int look = remaining < 127 ? remaining : 127;
        int r = 1;
        while (r < look && row[x + r] == row[x]) ++r;
        if (r >= 3) {
            p = FlushLiterals(p, row + literalStart, literals, packets);
            literals = 0;
            *p++ = static_cast<uint8_t>(r);
            *p++ = row[x];
            ++packets;
            x += r;
            literalStart = x;
        } else {
            if (literals == 0) literalStart = x;
            ++literals;
            ++x;
        }
    }
    if (literals == 0) literalStart = x;
    literals += kFliWidth - x;
    p = FlushLiterals(p, row + literalStart, literals, packets);
    *countByte = static_cast<uint8_t>(packets);
    return p;
}

// Null when the data passes the limit.
uint8_t* ByteRunChunk(uint8_t* chunk, const uint8_t* pixels) {
    uint8_t* data = chunk + kChunkHeaderBytes;
    uint8_t* p = data;
    for (int y = 0; y < kFliHeight; ++y) {
        p = ByteRunRow(p, pixels + y * kFliWidth);
        // Tested after each row, so the data passes the limit by less than one row, which the
        // frame buffer has room for. A row without runs takes 1 + 3 + 320 = 324 bytes, so a
        // picture of such rows gives up at the 186th, with 60264 bytes.
        if (p - data > kCompressedLimit) return nullptr;
    }
    return CloseChunk(chunk, p, kFliChunkByteRun);
}

bool SameRow(const uint8_t* a, const uint8_t* b) {
    return std::memcmp(a, b, kFliWidth) == 0;  // 160 words
}

// Length of the stretch from x on where p and c agree.
int EqualRun(const uint8_t* p, const uint8_t* c, int x) {
    int g = 0;
    while (x + g < kFliWidth && p[x + g] == c[x + g]) ++g;
    return g;
}

// Codes the changes from row `p` to row `c` as packets of skip, size and data. Here a positive
// size copies and a negative one repeats, the reverse of the byte-run chunk. If only pixel 300
// changed and its right neighbour has another colour, the row is 2, 255, 1, pixel 255, 44, 1,
// pixel 300.
uint8_t* LineDeltaRow(uint8_t* out, const uint8_t* p, const uint8_t* c) {
    uint8_t* countByte = out++;
    int packets = 0;
    int x = 0;
    for (;;) {
        int g = EqualRun(p, c, x);
        if (x + g == kFliWidth) break;
        // A skip byte holds at most 255, so a longer gap is bridged by skipping 255 pixels and
        // rewriting one that is already right, 256 in all.
        while (g >= 256) {
            *out++ = 255;
            *out++ = 1;
            *out++ = c[x + 255];
            ++packets;
            x += 256;
            g -= 256;
        }
        *out++ = static_cast<uint8_t>(g);
        x += g;
        const int remaining = kFliWidth - x;
        ++packets;
        // The last four pixels or fewer are copied without looking for runs or gaps. At least one
        // is left, since a row equal to its end has already left the loop.
        if (remaining <= 4) {
            *out++ = static_cast<uint8_t>(remaining);
            std::memcpy(out, c + x, static_cast<size_t>(remaining));
            out += remaining;
            break;
        }
        const int look = remaining < 127 ? remaining : 127;
        int r = 1;
        while (r < look && c[x + r] == c[x]) ++r;
        if (r >= 4) {
            // The run stops before four bytes that need no change, which a skip covers cheaper.
            for (int k = 0; k + 4 <= r; ++k) {
                // k = 0 cannot match, because EqualRun stopped at x on a differing pixel. So r
                // stays at least 1 and the row moves on.
                if (p[x + k] == c[x + k] && p[x + k + 1] == c[x + k + 1] &&
                    p[x + k + 2] == c[x + k + 2] && p[x + k + 3] == c[x + k + 3]) {
                    r = k;
                    break;
                }
            }
            *out++ = static_cast<uint8_t>(-r);
            *out++ = c[x];
            x += r;
        } else {
            int length = 0;
            while (length < look) {
                const int k = x + length;
                // Three unchanged pixels end the literals, as a new packet's skip and size cost
                // only two bytes. The bound keeps p[k + 2] inside the row, so one or two unchanged
                // pixels at the right edge may be copied along.
                if (k + 2 < kFliWidth && p[k] == c[k] && p[k + 1] == c[k + 1] &&
                    p[k + 2] == c[k + 2])
                    break;
                ++length;
            }
            // Cuts the literals where four equal pixels begin, leaving them for a later packet. A
            // run of four at x itself was ruled out above, so the search starts at 1 and `length`
            // cannot become 0.
            for (int k = 1; k < length; ++k) {
                const int at = x + k;
                if (at + 3 < kFliWidth && c[at] == c[at + 1] && c[at] == c[at + 2] &&
                    c[at] == c[at + 3]) {
                    length = k;
                    break;
                }
            }
            *out++ = static_cast<uint8_t>(length);
            std::memcpy(out, c + x, static_cast<size_t>(length));
            out += length;
            x += length;
        }
    }
    *countByte = static_cast<uint8_t>(packets);
    return out;
}

// The result of LineDeltaChunk: no row changed and no chunk made, a closed chunk with `end` set,
// or data past the limit, which the caller overwrites with a raw copy.
enum class Delta { None, Chunk, TooLarge };

// Equal rows at the top and bottom are left out. If rows 10 and 12 changed, the chunk stores first
// row 10 and count 3, and row 11 is a single 0 for no packets.
Delta LineDeltaChunk(uint8_t* chunk, const uint8_t* previous, const uint8_t* current,
                     uint8_t*& end) {
    int first = 0;
    while (first < kFliHeight && SameRow(previous + first * kFliWidth, current + first * kFliWidth))
        ++first;
    if (first == kFliHeight) return Delta::None;
    int last = kFliHeight - 1;
    while (last > first && SameRow(previous + last * kFliWidth, current + last * kFliWidth)) --last;
    uint8_t* data = chunk + kChunkHeaderBytes;
    Put16(data, static_cast<uint32_t>(first));
    Put16(data + 2, static_cast<uint32_t>(last - first + 1));
    uint8_t* p = data + 4;
    for (int y = first; y <= last; ++y) {
        const uint8_t* pr = previous + y * kFliWidth;
        const uint8_t* cr = current + y * kFliWidth;
        if (SameRow(pr, cr))
            *p++ = 0;
        else
            p = LineDeltaRow(p, pr, cr);
        if (p - data > kCompressedLimit) return Delta::TooLarge;
    }
    end = CloseChunk(chunk, p, kFliChunkLineDelta);
    return Delta::Chunk;
}

bool WriteAll(int handle, const uint8_t* bytes, size_t count) {
    while (count > 0) {
        const size_t n = count < kWriteBlock ? count : kWriteBlock;
        // A short write is a failure too; what was written before it stays in the file.
        if (platform::WriteHandle(handle, bytes, n) != static_cast<long>(n)) return false;
        bytes += n;
        count -= n;
    }
    return true;
}

bool ReadAll(int handle, uint8_t* bytes, size_t count) {
    return platform::ReadHandle(handle, bytes, count) == static_cast<long>(count);
}

void SerializeHeader(const FliHeader& h, uint8_t* out) {
    // The fields fill the first 18 bytes; the other 110 stay zero.
    std::memset(out, 0, kFliHeaderBytes);
    Put32(out, h.size);
    Put16(out + 4, h.magic);
    Put16(out + 6, h.frames);
    Put16(out + 8, h.width);
    Put16(out + 10, h.height);
    Put16(out + 12, h.depth);
    Put16(out + 14, h.flags);
    Put16(out + 16, h.speed);
}

// Appends a frame built against `previous` (first frame when null); counts it when asked.
int AppendFrame(int handle, FliHeader& header, const FliScreen& current, const FliScreen* previous,
                bool counted) {
    uint8_t* buffer = static_cast<uint8_t*>(platform::FarAlloc(kFliFrameBufferBytes));
    if (buffer == nullptr) return kFliErrorNoMemory;
    const int32_t size = FliBuildFrame(buffer, current, previous);
    const bool written = WriteAll(handle, buffer, static_cast<size_t>(size));
    platform::FarFree(buffer);
    if (!written) return kFliErrorWrite;
    // The header changes only after the whole frame is written, so a failed allocation or write
    // leaves its size and count as they were.
    header.size += static_cast<uint32_t>(size);
    if (counted) ++header.frames;
    return 0;
}

// Chunk appliers for reading; each stays inside its data and the screen.
void ApplyColour(const uint8_t* d, size_t n, uint8_t* palette) {
    if (n < 2) return;
    uint32_t packets = Get16(d);
    size_t at = 2;
    int colour = 0;
    while (packets-- > 0 && at + 2 <= n) {
        // The skip counts from where the last packet ended, as DeltaColourChunk writes it.
        // `colour` never goes down, so after 256 nothing more is stored.
        colour += d[at];
        int count = d[at + 1] == 0 ? 256 : d[at + 1];
        at += 2;
        for (; count > 0 && at + 3 <= n && colour < 256; --count, ++colour, at += 3)
            std::memcpy(palette + 3 * colour, d + at, 3);
    }
}

void ApplyByteRun(const uint8_t* d, size_t n, uint8_t* pixels) {
    size_t at = 0;
    for (int y = 0; y < kFliHeight && at < n; ++y) {
        uint8_t* row = pixels + y * kFliWidth;
        ++at;  // packet count: the row width decides, as other readers do
        int x = 0;
        while (x < kFliWidth && at < n) {
            // The sign tells the packets apart: 3 repeats the next byte three times, while 0xFD is
            // -3 and copies three bytes.
            const int8_t size = static_cast<int8_t>(d[at++]);
            if (size >= 0) {
                if (at >= n) return;
                for (int k = 0; k < size && x < kFliWidth; ++k) row[x++] = d[at];
                ++at;
            } else {
                for (int k = 0; k < -size && x < kFliWidth && at < n; ++k) row[x++] = d[at++];
            }
        }
    }
}

void ApplyLineDelta(const uint8_t* d, size_t n, uint8_t* pixels) {
    if (n < 4) return;
    int y = static_cast<int>(Get16(d));
    int lines = static_cast<int>(Get16(d + 2));
    size_t at = 4;
    // The first row comes from the data, so y is tested before a row address is formed from it.
    for (; lines > 0 && y < kFliHeight && at < n; --lines, ++y) {
        uint8_t* row = pixels + y * kFliWidth;
        int packets = d[at++];
        int x = 0;
        while (packets-- > 0 && at + 2 <= n) {
            x += d[at++];
            const int8_t size = static_cast<int8_t>(d[at++]);
            if (size >= 0) {
                // Pixels past the right edge are dropped but their bytes are still consumed, so
                // the next packet is read from its proper place.
                for (int k = 0; k < size && at < n; ++k, ++at)
                    if (x < kFliWidth) row[x++] = d[at];
            } else {
                if (at >= n) return;
                for (int k = 0; k < -size; ++k)
                    if (x < kFliWidth) row[x++] = d[at];
                ++at;
            }
        }
    }
}

}  // namespace

FliScreen* FliAllocScreen() {
    FliScreen* screen = static_cast<FliScreen*>(platform::FarAlloc(sizeof(FliScreen)));
    if (screen == nullptr) return nullptr;
    *screen = FliScreen{};
    screen->allocation = static_cast<uint8_t*>(platform::FarAlloc(kFliPixels + 16));
    screen->palette = static_cast<uint8_t*>(platform::FarAlloc(kPaletteBytes));
    if (screen->allocation == nullptr || screen->palette == nullptr) {
        FliFreeScreen(screen);
        return nullptr;
    }
    const uintptr_t address = reinterpret_cast<uintptr_t>(screen->allocation);
    // Moves up to a multiple of 16: an address ending in hex 5 gains 11, and the outer mask turns
    // 16 into 0 for one already aligned. The step is at most 15, which the 16 extra bytes cover.
    screen->pixels = screen->allocation + ((16 - (address & 15)) & 15);
    std::memset(screen->pixels, 0, kFliPixels);
    std::memset(screen->palette, 0, kPaletteBytes);
    return screen;
}

void FliFreeScreen(FliScreen* screen) {
    if (screen == nullptr) return;
    // The block is freed by `allocation`, since `pixels` may point up to 15 bytes into it.
    platform::FarFree(screen->allocation);
    platform::FarFree(screen->palette);
    platform::FarFree(screen);
}

int FliCreate(const char* path, FliHeader& header, int speed) {
    const int handle = platform::CreateHandle(path);
    if (handle < 0) return kFliErrorCreate;
    // Whatever the caller's header held is dropped. The block written now tells of no frames and
    // keeps the first 128 bytes occupied until FliFinish rewrites it.
    header = FliHeader{};
    header.speed = static_cast<uint16_t>(speed);
    uint8_t bytes[kFliHeaderBytes];
    SerializeHeader(header, bytes);
    if (!WriteAll(handle, bytes, kFliHeaderBytes)) {
        platform::CloseHandle(handle);
        return kFliErrorWrite;
    }
    return handle;
}

int32_t FliBuildFrame(uint8_t* out, const FliScreen& current, const FliScreen* previous) {
    std::memset(out, 0, kFrameHeaderBytes);
    uint8_t* p = out + kFrameHeaderBytes;
    int chunks = 0;
    if (previous == nullptr) {
        p = FullColourChunk(p, current.palette);
        ++chunks;
        uint8_t* end = ByteRunChunk(p, current.pixels);
        // The raw copy starts at the same p as the abandoned attempt and overwrites it.
        p = end != nullptr ? end : CopyChunk(p, current.pixels);
        ++chunks;
    } else {
        // An unchanged palette gets no chunk. If the pixels are equal too, the frame is its
        // 16-byte header alone, with a chunk count of 0.
        if (uint8_t* end = DeltaColourChunk(p, current.palette, previous->palette)) {
            p = end;
            ++chunks;
        }
        uint8_t* end = nullptr;
        switch (LineDeltaChunk(p, previous->pixels, current.pixels, end)) {
            case Delta::None:
                break;
            case Delta::Chunk:
                p = end;
                ++chunks;
                break;
            case Delta::TooLarge:
                p = CopyChunk(p, current.pixels);
                ++chunks;
                break;
        }
    }
    // The size includes the frame header, which is filled in last because size and chunk count are
    // known only now.
    const uint32_t size = static_cast<uint32_t>(p - out);
    Put32(out, size);
    Put16(out + 4, kFrameMagic);
    Put16(out + 6, static_cast<uint32_t>(chunks));
    return static_cast<int32_t>(size);
}

int FliWriteFrame(int handle, FliHeader& header, const FliScreen& current,
                  const FliScreen* previous) {
    // The first frame ignores `previous`. Later on, a null `previous` is passed through and gives
    // a full frame again.
    return AppendFrame(handle, header, current, header.frames == 0 ? nullptr : previous, true);
}

// Chunks change the screen in place, so a delta frame needs the frame before it already there. The
// error returns all come before the first chunk is applied, so a failing call leaves the screen
// untouched.
int FliReadFrame(int handle, FliScreen& screen) {
    uint8_t head[kFrameHeaderBytes];
    if (!ReadAll(handle, head, kFrameHeaderBytes)) return kFliErrorRead;
    if (Get16(head + 4) != kFrameMagic) return kFliErrorBadFrame;
    const uint32_t size = Get32(head);
    if (size < kFrameHeaderBytes || size > kFliFrameBufferBytes) return kFliErrorBadFrame;
    const size_t rest = size - kFrameHeaderBytes;
    // A frame without chunks still asks for one byte, so the null check need not deal with a
    // request for zero bytes.
    uint8_t* data = static_cast<uint8_t*>(platform::FarAlloc(rest == 0 ? 1 : rest));
    if (data == nullptr) return kFliErrorNoMemory;
    if (rest > 0 && !ReadAll(handle, data, rest)) {
        platform::FarFree(data);
        return kFliErrorRead;
    }
    uint32_t chunks = Get16(head + 6);
    size_t at = 0;
    while (chunks-- > 0 && at + kChunkHeaderBytes <= rest) {
        size_t chunkSize = Get32(data + at);
        const uint32_t type = Get16(data + at + 4);
        // A size below the chunk header's own or past the frame's end is taken as the rest of the
        // frame. The loop condition leaves at least 6 bytes there, so n cannot wrap below zero and
        // `at` advances on every turn.
        if (chunkSize < kChunkHeaderBytes || chunkSize > rest - at) chunkSize = rest - at;
        const uint8_t* d = data + at + kChunkHeaderBytes;
        const size_t n = chunkSize - kChunkHeaderBytes;
        switch (type) {
            case kFliChunkColour:
                ApplyColour(d, n, screen.palette);
                break;
            case kFliChunkLineDelta:
                ApplyLineDelta(d, n, screen.pixels);
                break;
            case kFliChunkBlack:
                std::memset(screen.pixels, 0, kFliPixels);
                break;
            case kFliChunkByteRun:
                ApplyByteRun(d, n, screen.pixels);
                break;
            case kFliChunkCopy:
                std::memcpy(screen.pixels, d, n < kFliPixels ? n : kFliPixels);
                break;
            default:
                break;
        }
        at += chunkSize;
    }
    platform::FarFree(data);
    return 0;
}

int FliFinish(int handle, FliHeader& header, const FliScreen& last, FliScreen& scratch) {
    // A move of 0 from the current position only asks where the handle stands. That must be the
    // end of the last frame, because the ring frame is written there.
    const long end = platform::SeekHandle(handle, 0, 1);
    if (end < 0) return kFliErrorSeek;
    if (platform::SeekHandle(handle, kFliHeaderBytes, 0) < 0) return kFliErrorSeek;
    // The last screen is the previous of the ring frame, so when it is also the scratch screen
    // keep a copy before the first frame overwrites it.
    const FliScreen* previous = &last;
    FliScreen* copy = nullptr;
    if (&last == &scratch) {
        copy = FliAllocScreen();
        if (copy == nullptr) return kFliErrorNoMemory;
        std::memcpy(copy->pixels, last.pixels, kFliPixels);
        std::memcpy(copy->palette, last.palette, kPaletteBytes);
        previous = copy;
    }
    // A first frame made by FliWriteFrame carries its full palette and picture, so the old
    // contents of `scratch` do not matter. Reading moves the file position, hence the seek back to
    // `end`.
    int result = FliReadFrame(handle, scratch);
    if (result == 0 && platform::SeekHandle(handle, end, 0) < 0) result = kFliErrorSeek;
    if (result == 0) result = AppendFrame(handle, header, scratch, previous, false);
    FliFreeScreen(copy);
    if (result != 0) return result;
    // The header goes last, when its size includes the ring frame. An error before this leaves the
    // block from FliCreate in the file, with a frame count of 0.
    if (platform::SeekHandle(handle, 0, 0) < 0) return kFliErrorSeek;
    header.flags = 3;
    uint8_t bytes[kFliHeaderBytes];
    SerializeHeader(header, bytes);
    if (!WriteAll(handle, bytes, kFliHeaderBytes)) return kFliErrorWrite;
    return 0;
}
