#include "platform/window_fit.h"

#include <algorithm>

namespace platform {

namespace {

// a / b rounded toward minus infinity (b > 0).
int FloorDiv(long long a, long long b) { return static_cast<int>(a >= 0 ? a / b : -((-a + b - 1) / b)); }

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

void DrawableToScreen(const WindowRect& view, int modeW, int modeH, int x, int y, int& px, int& py) {
    // Pixel centres: drawable pixel x covers [x, x + 1) and shows the source under x + 0.5.
    px = FloorDiv((2LL * (x - view.x) + 1) * modeW, 2LL * view.w);
    py = FloorDiv((2LL * (y - view.y) + 1) * modeH, 2LL * view.h);
    px = std::clamp(px, 0, modeW - 1);
    py = std::clamp(py, 0, modeH - 1);
}

// In units where a source pixel is `dst` long and a destination pixel `src` long, source pixel j
// spans [j dst, (j + 1) dst) and destination pixel i spans [i src, (i + 1) src).
void ScreenShrinker::MakeTaps(int src, int dst, std::vector<Tap>& taps) {
    taps.assign(static_cast<size_t>(dst), Tap{});
    for (int i = 0; i < dst; ++i) {
        long long begin = static_cast<long long>(i) * src, end = begin + src;
        Tap& t = taps[static_cast<size_t>(i)];
        t.first = static_cast<int>(begin / dst);
        for (int j = t.first; j < src && static_cast<long long>(j) * dst < end; ++j) {
            long long a = std::max(begin, static_cast<long long>(j) * dst);
            long long b = std::min(end, static_cast<long long>(j + 1) * dst);
            t.w.push_back(static_cast<uint32_t>(b - a));
        }
    }
}

void ScreenShrinker::Shrink(const uint32_t* src, int srcW, int srcH, uint32_t* dst, int dstW, int dstH) {
    if (srcW != srcW_ || dstW != dstW_) MakeTaps(srcW, dstW, xTaps_);
    if (srcH != srcH_ || dstH != dstH_) MakeTaps(srcH, dstH, yTaps_);
    srcW_ = srcW, srcH_ = srcH, dstW_ = dstW, dstH_ = dstH;
    rows_.resize(static_cast<size_t>(dstW) * srcH * 3);

    for (int y = 0; y < srcH; ++y) {
        const uint32_t* in = src + static_cast<size_t>(y) * srcW;
        uint32_t* out = rows_.data() + static_cast<size_t>(y) * dstW * 3;
        for (int x = 0; x < dstW; ++x) {
            const Tap& t = xTaps_[static_cast<size_t>(x)];
            uint32_t r = 0, g = 0, b = 0;
            for (size_t k = 0; k < t.w.size(); ++k) {
                uint32_t p = in[t.first + static_cast<int>(k)];
                r += t.w[k] * (p >> 16 & 0xFF);
                g += t.w[k] * (p >> 8 & 0xFF);
                b += t.w[k] * (p & 0xFF);
            }
            out[3 * x] = r;
            out[3 * x + 1] = g;
            out[3 * x + 2] = b;
        }
    }
    const uint64_t total = static_cast<uint64_t>(srcW) * srcH;
    std::vector<uint64_t>& sum = sums_;
    sum.resize(static_cast<size_t>(dstW) * 3);
    for (int y = 0; y < dstH; ++y) {
        const Tap& t = yTaps_[static_cast<size_t>(y)];
        std::fill(sum.begin(), sum.end(), 0);
        for (size_t k = 0; k < t.w.size(); ++k) {
            const uint32_t* row = rows_.data() + static_cast<size_t>(t.first + static_cast<int>(k)) * dstW * 3;
            for (size_t i = 0; i < sum.size(); ++i) sum[i] += static_cast<uint64_t>(t.w[k]) * row[i];
        }
        uint32_t* out = dst + static_cast<size_t>(y) * dstW;
        for (int x = 0; x < dstW; ++x) {
            auto channel = [&](int c) { return static_cast<uint32_t>((sum[3 * x + c] + total / 2) / total); };
            out[x] = channel(0) << 16 | channel(1) << 8 | channel(2);
        }
    }
}

}  // namespace platform
