#include "platform/window_fit.h"

#include <algorithm>

namespace platform {

namespace {

// a / b rounded toward minus infinity (b > 0).
int FloorDiv(long long a, long long b) {
    return static_cast<int>(a >= 0 ? a / b : -((-a + b - 1) / b));
}

// The largest size of modeW x modeH's aspect within outW x outH.
void FitAspect(int modeW, int modeH, int outW, int outH, int& w, int& h) {
    if (static_cast<long long>(outW) * modeH <= static_cast<long long>(outH) * modeW) {
        w = outW;
        h = static_cast<int>(static_cast<long long>(outW) * modeH / modeW);
    } else {
        h = outH;
        w = static_cast<int>(static_cast<long long>(outH) * modeW / modeH);
    }
    w = std::max(w, 1);
    h = std::max(h, 1);
}

}  // namespace

WindowRect WindowSizeFor(int modeW, int modeH, int areaW, int areaH) {
    WindowRect r;
    if (modeW <= areaW && modeH <= areaH) {
        int k = std::max(1, std::min(areaW / modeW, areaH / modeH));
        r.w = modeW * k;
        r.h = modeH * k;
        return r;
    }
    FitAspect(modeW, modeH, std::max(areaW, 1), std::max(areaH, 1), r.w, r.h);
    return r;
}

WindowRect PlaceWindow(const WindowRect& area, int w, int h) {
    WindowRect r{area.x + (area.w - w) / 2, area.y + (area.h - h) / 2, w, h};
    r.x = std::max(area.x, std::min(r.x, area.x + area.w - w));
    r.y = std::max(area.y, std::min(r.y, area.y + area.h - h));
    return r;
}

WindowRect ScreenViewport(int modeW, int modeH, int outW, int outH) {
    WindowRect r;
    FitAspect(modeW, modeH, std::max(outW, 1), std::max(outH, 1), r.w, r.h);
    r.x = (outW - r.w) / 2;
    r.y = (outH - r.h) / 2;
    return r;
}

void DrawableToScreen(const WindowRect& view, int modeW, int modeH, int x, int y, int& px,
                      int& py) {
    // Pixel centres: drawable pixel x covers [x, x + 1) and shows the source under x + 0.5.
    px = FloorDiv((2LL * (x - view.x) + 1) * modeW, 2LL * view.w);
    py = FloorDiv((2LL * (y - view.y) + 1) * modeH, 2LL * view.h);
    px = std::clamp(px, 0, modeW - 1);
    py = std::clamp(py, 0, modeH - 1);
}

// In units where a source pixel is `dst` long and a destination pixel `src` long, source pixel j
// spans [j dst, (j + 1) dst) and destination pixel i spans [i src, (i + 1) src).
void ScreenShrinker::MakeTaps(int src, int dst, std::vector<Tap>& taps,
                              std::vector<uint32_t>& weights) {
    taps.assign(static_cast<size_t>(dst), Tap{});
    weights.clear();
    for (int i = 0; i < dst; ++i) {
        long long begin = static_cast<long long>(i) * src, end = begin + src;
        Tap& t = taps[static_cast<size_t>(i)];
        t.first = static_cast<int>(begin / dst);
        t.at = weights.size();
        for (int j = t.first; j < src && static_cast<long long>(j) * dst < end; ++j) {
            long long a = std::max(begin, static_cast<long long>(j) * dst);
            long long b = std::min(end, static_cast<long long>(j + 1) * dst);
            weights.push_back(static_cast<uint32_t>(b - a));
            ++t.count;
        }
    }
}

void ScreenShrinker::Shrink(const uint32_t* src, int srcW, int srcH, uint32_t* dst, int dstW,
                            int dstH) {
    if (srcW != srcW_ || dstW != dstW_) MakeTaps(srcW, dstW, xTaps_, xWeights_);
    if (srcH != srcH_ || dstH != dstH_) MakeTaps(srcH, dstH, yTaps_, yWeights_);
    srcW_ = srcW, srcH_ = srcH, dstW_ = dstW, dstH_ = dstH;
    const size_t columnValues = static_cast<size_t>(srcW) * 3;
    columns_.resize(columnValues);

    // A sum is at most 255 x srcW x srcH plus half of that total weight, which fits 32 bits for
    // every emulated screen (1024 x 768 at most). Dividing by the total weight is a
    // multiplication by its reciprocal in 64-bit fixed point, exact for every such sum.
    __extension__ typedef unsigned __int128 Wide;
    const uint32_t total = static_cast<uint32_t>(srcW) * static_cast<uint32_t>(srcH);
    const uint64_t reciprocal = ~uint64_t{0} / total + 1;
    uint32_t* c = columns_.data();
    for (int y = 0; y < dstH; ++y) {
        // Down first: the rows this destination row covers, summed per column and channel.
        const Tap& ty = yTaps_[static_cast<size_t>(y)];
        const uint32_t* wy = yWeights_.data() + ty.at;
        std::fill(columns_.begin(), columns_.end(), 0);
        for (int k = 0; k < ty.count; ++k) {
            const uint32_t* in = src + static_cast<size_t>(ty.first + k) * srcW;
            const uint32_t w = wy[k];
            for (int x = 0; x < srcW; ++x) {
                c[3 * x] += w * (in[x] >> 16 & 0xFF);
                c[3 * x + 1] += w * (in[x] >> 8 & 0xFF);
                c[3 * x + 2] += w * (in[x] & 0xFF);
            }
        }
        // Then across.
        uint32_t* out = dst + static_cast<size_t>(y) * dstW;
        for (int x = 0; x < dstW; ++x) {
            const Tap& tx = xTaps_[static_cast<size_t>(x)];
            const uint32_t* wx = xWeights_.data() + tx.at;
            const uint32_t* p = c + 3 * tx.first;
            uint32_t r = total / 2, g = total / 2, b = total / 2;
            for (int k = 0; k < tx.count; ++k) {
                r += wx[k] * p[3 * k];
                g += wx[k] * p[3 * k + 1];
                b += wx[k] * p[3 * k + 2];
            }
            auto divide = [&](uint32_t sum) {
                return static_cast<uint32_t>((static_cast<Wide>(sum) * reciprocal) >> 64);
            };
            out[x] = divide(r) << 16 | divide(g) << 8 | divide(b);
        }
    }
}

}  // namespace platform
