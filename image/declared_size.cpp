#include "image/declared_size.h"

namespace {

constexpr int64_t kDeflateMostRatio = 1032;
constexpr int64_t kJpegHuffmanPixelsPerByte = 512;
constexpr int64_t kLzwLongestString = 4097;

}  // namespace

bool PngCanHold(size_t fileBytes, uint32_t width, uint32_t height, int bitsPerPixel) {
    if (bitsPerPixel <= 0) return false;
    // A few blocks of slack for the stream's own headers on tiny pictures. The pixels (up to
    // 2^62) are compared with what the bytes give, so that nothing overflows.
    const uint64_t most = static_cast<uint64_t>(fileBytes) * kDeflateMostRatio + 4096;
    const uint64_t pixels = static_cast<uint64_t>(width) * height;
    return pixels <= most / static_cast<uint64_t>(bitsPerPixel) * 8;
}

bool JpegProgressiveCanHold(size_t fileBytes, int64_t pixels, bool arithmetic) {
    if (arithmetic) return true;
    // One block's worth of slack: a file smaller than its markers still holds a block.
    return pixels <= static_cast<int64_t>(fileBytes) * kJpegHuffmanPixelsPerByte + 64;
}

bool TgaCanHold(size_t dataBytes, int32_t width, int32_t height, bool runLength) {
    const int64_t w = width;
    const int64_t h = height;
    const int64_t need = runLength ? h * ((w + 127) / 128) * 4 : h * w * 3;
    return static_cast<uint64_t>(need) <= dataBytes;
}

bool GifCanHold(size_t dataBytes, int64_t pixels) {
    const int64_t codes = static_cast<int64_t>(dataBytes) * 8 / 9;
    // Codes 1 .. n give at most 2 + 3 + ... + (n + 1) pixels until a string reaches the
    // longest the table holds; every later code gives at most that.
    const int64_t rising = kLzwLongestString - 1;
    int64_t most = 0;
    if (codes <= rising) {
        most = codes * (codes + 3) / 2;
    } else {
        most = rising * (rising + 3) / 2 + (codes - rising) * kLzwLongestString;
    }
    return pixels <= most;
}
