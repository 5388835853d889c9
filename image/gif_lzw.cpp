#include "image/gif_lzw.h"

namespace {

constexpr int kClearCode = 256;
constexpr int kEndCode = 257;
constexpr int kFirstFree = 258;
constexpr int kLargestCodeSize = 12;

constexpr uint32_t kMask[13] = {0x0000, 0x0001, 0x0003, 0x0007, 0x000F, 0x001F, 0x003F,
                                0x007F, 0x00FF, 0x01FF, 0x03FF, 0x07FF, 0x0FFF};

bool NextBlockByte(GifBitReader& bits, uint8_t& byte) {
    if (bits.bytesLeft == 0) {
        uint8_t length = 0;
        if (!bits.in->ReadByte(length) || length == 0) return false;
        if (!bits.in->Read(bits.block, length)) return false;
        bits.bytesLeft = length;
        bits.next = 0;
    }
    byte = bits.block[bits.next++];
    --bits.bytesLeft;
    return true;
}

}  // namespace

int ReadGifCode(GifBitReader& bits, int n) {
    if (bits.bitsLeft == 0) {
        if (!NextBlockByte(bits, bits.current)) return -1;
        bits.bitsLeft = 8;
    }
    uint32_t value = static_cast<uint32_t>(bits.current) >> (8 - bits.bitsLeft);
    while (bits.bitsLeft < n) {
        if (!NextBlockByte(bits, bits.current)) return -1;
        value |= static_cast<uint32_t>(bits.current) << bits.bitsLeft;
        bits.bitsLeft += 8;
    }
    bits.bitsLeft -= n;
    return static_cast<int>(value & kMask[n]);
}

LzwResult DecodeLzw(GifBitReader& bits, uint16_t* prefix, uint8_t* suffix, uint8_t* stack,
                    GifRows& rows) {
    int codeSize = kLargestCodeSize - 3;
    int top = 1 << codeSize;
    int slot = kFirstFree;
    int oldCode = 0;
    int firstPixel = 0;
    bits.bitsLeft = 0;
    bits.bytesLeft = 0;

    for (;;) {
        int c = ReadGifCode(bits, codeSize);
        if (c < 0) return LzwResult::DataEnded;
        if (c == kEndCode) return LzwResult::EndCode;
        if (c == kClearCode) {
            codeSize = 9;
            slot = kFirstFree;
            top = 512;
            do {
                c = ReadGifCode(bits, codeSize);
                if (c < 0) return LzwResult::DataEnded;
            } while (c == kClearCode);
            if (c == kEndCode) return LzwResult::EndCode;
            if (c >= slot) c = 0;
            oldCode = firstPixel = c;
            rows.Pixel(static_cast<uint8_t>(c));
            continue;
        }

        const int code = c;
        int depth = 0;
        // A code not yet in the table is the string being defined right now: the previous
        // string followed by its own first pixel.
        if (c >= slot) {
            stack[depth++] = static_cast<uint8_t>(firstPixel);
            c = oldCode;
        }
        while (c >= kFirstFree) {
            // Only a damaged stream can chain through more entries than the table holds.
            if (depth >= kLzwTableEntries - 1) return LzwResult::Damaged;
            stack[depth++] = suffix[c];
            c = prefix[c];
        }
        stack[depth++] = static_cast<uint8_t>(c);

        if (slot < top) {
            firstPixel = c;
            suffix[slot] = static_cast<uint8_t>(c);
            prefix[slot] = static_cast<uint16_t>(oldCode);
            ++slot;
            oldCode = code;
        }
        if (slot >= top && codeSize < kLargestCodeSize) {
            top *= 2;
            ++codeSize;
        }
        while (depth > 0) rows.Pixel(stack[--depth]);
    }
}
