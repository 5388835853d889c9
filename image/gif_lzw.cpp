#include "image/gif_lzw.h"

#include <cstring>

#include "image/far_block.h"

namespace {

constexpr int kClearCode = 256;
constexpr int kEndCode = 257;
constexpr int kFirstFree = 258;
constexpr int kLargestCodeSize = 12;

constexpr uint32_t kMask[13] = {0x0000, 0x0001, 0x0003, 0x0007, 0x000F, 0x001F, 0x003F,
                                0x007F, 0x00FF, 0x01FF, 0x03FF, 0x07FF, 0x0FFF};

// Gathers sub-block bytes until the run is full or the data has ended; false when nothing
// more can be had.
bool Gather(GifBitReader& r) {
    if (r.pos > 0) {
        std::memmove(r.data, r.data + r.pos, r.end - r.pos);
        r.end -= r.pos;
        r.pos = 0;
    }
    while (!r.ended && r.end < GifBitReader::kDataBytes) {
        if (r.blockLeft == 0) {
            uint8_t length = 0;
            if (!r.in->ReadByte(length) || length == 0) {
                r.ended = true;
                break;
            }
            r.blockLeft = length;
        }
        size_t room = GifBitReader::kDataBytes - r.end;
        size_t n =
            static_cast<size_t>(r.blockLeft) < room ? static_cast<size_t>(r.blockLeft) : room;
        if (!r.in->Read(r.data + r.end, n)) {
            r.ended = true;
            break;
        }
        r.end += n;
        r.blockLeft -= static_cast<int>(n);
    }
    return r.end > r.pos;
}

// The bit accumulator and the row position live in locals while codes are decoded: the
// decoder's byte stores could otherwise alias them and keep them out of registers.
struct CodeSource {
    GifBitReader& r;
    uint64_t bits = 0;
    int count = 0;

    explicit CodeSource(GifBitReader& reader)
        : r(reader), bits(reader.bits), count(reader.bitCount) {}
    ~CodeSource() {
        r.bits = bits;
        r.bitCount = count;
    }
    CodeSource(const CodeSource&) = delete;
    CodeSource& operator=(const CodeSource&) = delete;

    int Read(int n) {
        if (count < n) {
            if (r.end - r.pos < 8 && !r.ended) Gather(r);
            const uint8_t* data = r.data;
            size_t pos = r.pos;
            const size_t end = r.end;
            while (count <= 56 && pos < end) {
                bits |= static_cast<uint64_t>(data[pos++]) << count;
                count += 8;
            }
            r.pos = pos;
            if (count < n) return -1;
        }
        int code = static_cast<int>(bits & kMask[n]);
        bits >>= n;
        count -= n;
        return code;
    }
};

}  // namespace

int ReadGifCode(GifBitReader& bits, int n) {
    return CodeSource(bits).Read(n);
}

LzwResult DecodeLzw(GifBitReader& bits, uint16_t* prefix, uint8_t* suffix, uint8_t* stack,
                    GifRows& rows) {
    int codeSize = kLargestCodeSize - 3;
    int top = 1 << codeSize;
    int slot = kFirstFree;
    int oldCode = 0;
    int firstPixel = 0;
    bits.bits = 0;
    bits.bitCount = 0;
    CodeSource codes(bits);
    // String lengths, only to place a string straight into the row; the chain walk below
    // decides every pixel, so a wrong length (a damaged stream) just takes the stack path.
    FarBlock lengthTable(sizeof(uint16_t) * kLzwTableEntries);
    uint16_t* lengths = lengthTable.as<uint16_t>();
    auto lengthOf = [&](int c) -> int { return c >= kFirstFree ? lengths[c] : 1; };

    uint8_t* const indices = rows.indices;
    const int32_t width = rows.width;
    const int32_t height = rows.height;
    int32_t column = rows.column;
    int32_t row = rows.row;
    auto advance = [&](int n) {
        column += n;
        if (column == width) {
            rows.complete(rows.context, indices, row);
            ++row;
            column = 0;
        }
    };
    // Emits a string as the stack holds it, its last pixel at the bottom; pixels beyond the
    // last row are dropped.
    auto emitStack = [&](int depth) {
        while (depth > 0 && row < height) {
            int room = width - column;
            int n = depth < room ? depth : room;
            uint8_t* to = indices + column;
            const uint8_t* from = stack + depth - 1;
            for (int k = 0; k < n; ++k) to[k] = from[-k];
            depth -= n;
            advance(n);
        }
    };
    auto finish = [&](LzwResult result) {
        rows.column = column;
        rows.row = row;
        return result;
    };

    for (;;) {
        int c = codes.Read(codeSize);
        if (c < 0) return finish(LzwResult::DataEnded);
        if (c == kEndCode) return finish(LzwResult::EndCode);
        if (c == kClearCode) {
            codeSize = 9;
            slot = kFirstFree;
            top = 512;
            do {
                c = codes.Read(codeSize);
                if (c < 0) return finish(LzwResult::DataEnded);
            } while (c == kClearCode);
            if (c == kEndCode) return finish(LzwResult::EndCode);
            if (c >= slot) c = 0;
            oldCode = firstPixel = c;
            stack[0] = static_cast<uint8_t>(c);
            emitStack(1);
            continue;
        }

        const int code = c;
        // A code not yet in the table is the string being defined right now: the previous
        // string followed by its own first pixel.
        const bool pending = c >= slot;
        if (pending) c = oldCode;

        // Fast path: the string fits the row, so it is written there from its end backwards.
        const int length = lengthOf(c) + (pending ? 1 : 0);
        bool placed = false;
        if (row < height && length <= width - column) {
            uint8_t* start = indices + column;
            uint8_t* p = start + length;
            if (pending) *--p = static_cast<uint8_t>(firstPixel);
            int k = c;
            while (k >= kFirstFree && p > start + 1) {
                *--p = suffix[k];
                k = prefix[k];
            }
            if (k < kFirstFree && p == start + 1) {
                *start = static_cast<uint8_t>(k);
                c = k;
                placed = true;
            }
        }
        int depth = 0;
        if (!placed) {
            if (pending) stack[depth++] = static_cast<uint8_t>(firstPixel);
            while (c >= kFirstFree) {
                // Only a damaged stream can chain through more entries than the table holds.
                if (depth >= kLzwTableEntries - 1) return finish(LzwResult::Damaged);
                stack[depth++] = suffix[c];
                c = prefix[c];
            }
            stack[depth++] = static_cast<uint8_t>(c);
        }

        if (slot < top) {
            firstPixel = c;
            suffix[slot] = static_cast<uint8_t>(c);
            prefix[slot] = static_cast<uint16_t>(oldCode);
            int grown = lengthOf(oldCode) + 1;
            lengths[slot] =
                static_cast<uint16_t>(grown < kLzwTableEntries ? grown : kLzwTableEntries);
            ++slot;
            oldCode = code;
        }
        if (slot >= top && codeSize < kLargestCodeSize) {
            top *= 2;
            ++codeSize;
        }
        if (placed)
            advance(length);
        else
            emitStack(depth);
    }
}
