#include "anim/yuv_frame.h"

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

void BgrToYuvFrame(const uint8_t* bottomUp, int width, int height, uint8_t* yuv) {
    const int cw = width + (width & 1);
    const int ch = height + (height & 1);
    const size_t rowBytes = 3 * static_cast<size_t>(width);
    uint8_t* yPlane = yuv;
    uint8_t* uPlane = yPlane + static_cast<size_t>(cw) * ch;
    uint8_t* vPlane = uPlane + static_cast<size_t>(cw / 2) * (ch / 2);
    for (int y = 0; y < ch; y += 2) {
        // Top row first; the row past an odd height is the last one again.
        const int below = y + 1 < height ? y + 1 : height - 1;
        const uint8_t* r0 = bottomUp + rowBytes * static_cast<size_t>(height - 1 - y);
        const uint8_t* r1 = bottomUp + rowBytes * static_cast<size_t>(height - 1 - below);
        uint8_t* y0 = yPlane + static_cast<size_t>(cw) * y;
        uint8_t* y1 = y0 + cw;
        for (int x = 0; x < width; ++x) {
            y0[x] = Luma(r0 + 3 * x);
            y1[x] = Luma(r1 + 3 * x);
        }
        if (cw > width) {
            y0[width] = y0[width - 1];
            y1[width] = y1[width - 1];
        }
        // Chroma of each 2 x 2 block from the sum of its four pixels: two more fraction bits.
        uint8_t* u = uPlane + static_cast<size_t>(cw / 2) * (y / 2);
        uint8_t* v = vPlane + static_cast<size_t>(cw / 2) * (y / 2);
        for (int x = 0; x < cw; x += 2) {
            const int x1 = 3 * (x + 1 < width ? x + 1 : width - 1);
            const int x0 = 3 * x;
            const int b = r0[x0] + r0[x1] + r1[x0] + r1[x1];
            const int g = r0[x0 + 1] + r0[x1 + 1] + r1[x0 + 1] + r1[x1 + 1];
            const int r = r0[x0 + 2] + r0[x1 + 2] + r1[x0 + 2] + r1[x1 + 2];
            constexpr int kOffset = (128 << 18) + (1 << 17);
            u[x / 2] = static_cast<uint8_t>((kUr * r + kUg * g + kUb * b + kOffset) >> 18);
            v[x / 2] = static_cast<uint8_t>((kVr * r + kVg * g + kVb * b + kOffset) >> 18);
        }
    }
}
