#include "anim/yuv_frame.h"

#include <vector>

namespace {

// BT.601 in limited range (16-235, chroma 16-240), 16 fraction bits. Each chroma row sums to 0,
// so a grey stays exactly on 128.
constexpr int kYr = 16829, kYg = 33039, kYb = 6416;
constexpr int kUr = -9714, kUg = -19070, kUb = 28784;
constexpr int kVr = 28784, kVg = -24103, kVb = -4681;
constexpr int kYOffset = (16 << 16) + (1 << 15);

inline uint8_t Luma(const uint8_t* bgr) {
    return static_cast<uint8_t>((kYr * bgr[2] + kYg * bgr[1] + kYb * bgr[0] + kYOffset) >> 16);
}

}  // namespace

size_t YuvFrameBytes(int width, int height) {
    const size_t w = static_cast<size_t>(width + (width & 1));
    const size_t h = static_cast<size_t>(height + (height & 1));
    return w * h + 2 * (w / 2) * (h / 2);
}

namespace {

// The luma of a row; its chroma with the row below, the last column of an odd width apart.
// Plain loops over whole pixels, so that the compiler makes vector code of them.
inline void LumaRow(const uint8_t* bgr, int width, uint8_t* out) {
    for (int x = 0; x < width; ++x) out[x] = Luma(bgr + 3 * x);
}

constexpr int kChromaOffset = (128 << 18) + (1 << 17);

// Sums of the 2 x 2 blocks first, in planes of their own, then their chroma.
inline void ChromaRows(const uint8_t* r0, const uint8_t* r1, int pairs, uint8_t* u, uint8_t* v,
                       uint16_t* sums) {
    const int n = 6 * pairs;
    for (int j = 0; j < n; ++j) sums[j] = static_cast<uint16_t>(r0[j] + r1[j]);
    uint16_t* bs = sums + n;
    uint16_t* gs = bs + pairs;
    uint16_t* rs = gs + pairs;
    for (int i = 0; i < pairs; ++i) {
        const uint16_t* p = sums + 6 * i;
        bs[i] = static_cast<uint16_t>(p[0] + p[3]);
        gs[i] = static_cast<uint16_t>(p[1] + p[4]);
        rs[i] = static_cast<uint16_t>(p[2] + p[5]);
    }
    for (int i = 0; i < pairs; ++i) {
        const int b = bs[i], g = gs[i], r = rs[i];
        u[i] = static_cast<uint8_t>((kUr * r + kUg * g + kUb * b + kChromaOffset) >> 18);
        v[i] = static_cast<uint8_t>((kVr * r + kVg * g + kVb * b + kChromaOffset) >> 18);
    }
}

}  // namespace

namespace {

// Compiled twice below, as plain code and for AVX2, from this one body.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline void
ConvertFrame(const uint8_t* bottomUp, int width, int height, uint8_t* yuv) {
    const int cw = width + (width & 1);
    const int ch = height + (height & 1);
    const size_t rowBytes = 3 * static_cast<size_t>(width);
    uint8_t* yPlane = yuv;
    uint8_t* uPlane = yPlane + static_cast<size_t>(cw) * ch;
    uint8_t* vPlane = uPlane + static_cast<size_t>(cw / 2) * (ch / 2);
    const int pairs = width / 2;
    std::vector<uint16_t> sums(9 * static_cast<size_t>(pairs));
    for (int y = 0; y < ch; y += 2) {
        // Top row first; the row past an odd height is the last one again.
        const int below = y + 1 < height ? y + 1 : height - 1;
        const uint8_t* r0 = bottomUp + rowBytes * static_cast<size_t>(height - 1 - y);
        const uint8_t* r1 = bottomUp + rowBytes * static_cast<size_t>(height - 1 - below);
        uint8_t* y0 = yPlane + static_cast<size_t>(cw) * y;
        uint8_t* y1 = y0 + cw;
        LumaRow(r0, width, y0);
        LumaRow(r1, width, y1);
        if (cw > width) {
            y0[width] = y0[width - 1];
            y1[width] = y1[width - 1];
        }
        // Chroma of each 2 x 2 block from the sum of its four pixels: two more fraction bits.
        uint8_t* u = uPlane + static_cast<size_t>(cw / 2) * (y / 2);
        uint8_t* v = vPlane + static_cast<size_t>(cw / 2) * (y / 2);
        ChromaRows(r0, r1, pairs, u, v, sums.data());
        if (cw > width) {
            // The last column with its copy.
            const int x0 = 3 * (width - 1);
            const int b = 2 * (r0[x0] + r1[x0]);
            const int g = 2 * (r0[x0 + 1] + r1[x0 + 1]);
            const int r = 2 * (r0[x0 + 2] + r1[x0 + 2]);
            u[pairs] = static_cast<uint8_t>((kUr * r + kUg * g + kUb * b + kChromaOffset) >> 18);
            v[pairs] = static_cast<uint8_t>((kVr * r + kVg * g + kVb * b + kChromaOffset) >> 18);
        }
    }
}

void ConvertFramePlain(const uint8_t* bottomUp, int width, int height, uint8_t* yuv) {
    ConvertFrame(bottomUp, width, height, yuv);
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) void ConvertFrameAvx2(const uint8_t* bottomUp, int width,
                                                      int height, uint8_t* yuv) {
    ConvertFrame(bottomUp, width, height, yuv);
}
#endif

}  // namespace

// The AVX2 build converts a 1920 x 1080 frame several times as fast as the plain one, the same
// bytes. Chosen at the first call, not by an ifunc resolver, which would run before a
// sanitizer's runtime is ready.
void BgrToYuvFrame(const uint8_t* bottomUp, int width, int height, uint8_t* yuv) {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        ConvertFrameAvx2(bottomUp, width, height, yuv);
        return;
    }
#endif
    ConvertFramePlain(bottomUp, width, height, yuv);
}
