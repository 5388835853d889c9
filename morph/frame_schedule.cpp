/*
 * Maps a frame to progress along two straight segments that meet at one half on the midpoint
 * frame, once for shape and once for blend. Both functions read the global settings on each call
 * and keep no state.
 */
#include "morph/frame_schedule.h"

#include "base/settings.h"

namespace {

// Twice the frame at which the change is half done, held in single precision.
float DoubleMidFrame(int percent, int t) {
    return static_cast<float>(percent * 0.01 * t * 2);
}

}  // namespace

double WarpFraction(int16_t f, int16_t t) {
    const int p = settings.frames.warpMidpoint;
    double d = 0;
    if (t <= 0) return 0;  // no sequence to move through
    if (p == 50) {
        d = static_cast<double>(f) / t;
    } else {
        const float q = DoubleMidFrame(p, t);
        if (q == 0) {
            d = static_cast<int>(f / (0.5 * t)) + 0.5;
        } else {
            // With p 25 and t 40, mid is 10: frame 5 gives 5 / 20 = 0.25, frame 25 gives 0.5 + 15
            // / 60 = 0.75.
            const float mid = 0.5f * q;
            if (f > mid)
                d = 0.5 + (f - mid) / (2 * (t - static_cast<double>(mid)));
            else
                d = f / static_cast<double>(q);
        }
    }
    if (d < 0) d = 0;
    if (d > 1) d = 1;
    return d;
}

FadePercent FadeWeights(int16_t f, int16_t t) {
    const int p = settings.frames.fadeMidpoint;
    FadePercent w;
    if (t <= 0) return w;
    auto set = [&w](double a, double b) {
        // The casts truncate, so the sum can fall short of 100: frame 1 of 3 gives 66 and 33.
        w.a = static_cast<int16_t>(a);
        w.b = static_cast<int16_t>(b);
    };
    if (p == 50) {
        const double l = static_cast<double>(f) / t;
        set((1 - l) * 100, l * 100);
        return w;
    }
    const float q = DoubleMidFrame(p, t);
    if (q == 0) {
        const double o = f / (0.5 * t);
        set(static_cast<int>(100 * (1 - o)) - 50, static_cast<int>(100 * o) + 50);
    } else {
        const float mid = 0.5f * q;
        if (mid >= f) {
            const double l = f / static_cast<double>(q);
            set((1 - l) * 100, l * 100);
        } else {
            // m reaches 0.5 at f = t; p 25, t 40, f 25 gives m 0.25, hence 25 and 75.
            const double m = (f - static_cast<double>(mid)) / ((t - static_cast<double>(mid)) * 2);
            set(static_cast<int>((1 - m) * 100) - 50, static_cast<int>(m * 100) + 50);
        }
    }
    if (w.a < 0) w.a = 0;
    if (w.b > 100) w.b = 100;
    return w;
}
