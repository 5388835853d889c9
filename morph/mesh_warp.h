// The triangle warp: every mesh cell is cut along its top-left to bottom-right diagonal into two
// triangles, each mapped affinely from the destination mesh to the source mesh and scanned row
// by row into a span writer.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "image/image_store.h"
#include "mesh/mesh_model.h"

// A destination point (x, y) maps to the source point (ux x + uy y + uc, vx x + vy y + vc).
struct AffineMap {
    float ux = 0, uy = 0, uc = 0;
    float vx = 0, vy = 0, vc = 0;
};

// Truncation toward zero into a 32-bit integer; a degenerate triangle's huge or undefined map
// terms saturate instead of overflowing the conversion.
inline int32_t TruncToInt(float v) {
    if (!(v > -2147483648.0f)) return v != v ? 0 : INT32_MIN;
    if (v >= 2147483648.0f) return INT32_MAX;
    return static_cast<int32_t>(v);
}

struct WarpTriangle {
    float x[3] = {};
    float y[3] = {};
};

// Fills destination row y from column xl up to but not including xr (xl <= xr).
using SpanWriter = void (*)(int16_t xl, int16_t xr, int16_t y, const AffineMap& map);

// 0 while the first image is warped, 1 while the second is.
extern int16_t warpSource;
// Pixels handed to WriteRgbSpan since the caller last reset it (progress display).
extern uint32_t warpedPixels;

// The map taking destination vertex k to source vertex k (Cramer's rule, single precision).
AffineMap SolveAffine(float x0, float y0, float x1, float y1, float x2, float y2, float p0,
                      float q0, float p1, float q1, float p2, float q2);

// Calls `writer` once for every pixel row from trunc(min y) to trunc(max y).
void RasterizeTriangle(const WarpTriangle& triangle, const AffineMap& map, SpanWriter writer);
// The same rows without a map: sink(context, xl, xr, y) for each.
using SpanSink = void (*)(void* context, int16_t xl, int16_t xr, int16_t y);
void ScanTriangle(const WarpTriangle& triangle, SpanSink sink, void* context);

// A triangle's rows one at a time, in any order: row y's span is the one the scanner hands out
// for it (the scanner itself goes through this).
struct TriangleRows {
    explicit TriangleRows(const WarpTriangle& triangle);
    TriangleRows() = default;
    int top = 0, bottom = -1;  // the rows from trunc(min y) to trunc(max y)
    // The span of row y, top <= y <= bottom, ordered and cut to 16 bits as the scanner's.
    void Row(int y, int16_t& xl, int16_t& xr) const {
        const float yf = static_cast<float>(y);
        int ea, eb;
        if (kind_ == kFlatTop) {
            ea = TruncToInt((yf - y1_) * sB_ + x1_);
            eb = TruncToInt((yf - y0_) * sA_ + x0_);
        } else if (kind_ == kFlatBottom) {
            ea = TruncToInt((yf - y0_) * sC_ + x0_);
            eb = TruncToInt((yf - y0_) * sA_ + x0_);
        } else {
            ea = TruncToInt((yf - y0_) * sA_ + x0_);
            eb = y <= middle_ ? TruncToInt((yf - y0_) * sC_ + x0_)
                              : TruncToInt((yf - y1_) * sB_ + x1_);
        }
        xl = static_cast<int16_t>(ea < eb ? ea : eb);
        xr = static_cast<int16_t>(ea < eb ? eb : ea);
    }

  private:
    enum Kind { kFlatTop, kFlatBottom, kPointed };
    Kind kind_ = kPointed;
    float x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
    float sA_ = 0, sB_ = 0, sC_ = 0;
    int middle_ = 0;
};

// Triangle `half` of cell (i, j) of `destination`: 0 the lower-left, 1 the upper-right. Meshes
// are indexed with `cols` points a row (those of the first source mesh).
WarpTriangle CellTriangle(const Mesh& destination, int cols, int i, int j, int half);
// The map of that triangle onto the same corners of `source`.
AffineMap CellMap(const WarpTriangle& triangle, const Mesh& source, int cols, int i, int j,
                  int half);

// Cell (i, j): the lower-left triangle first, then the upper-right, indexed with the cols of
// mesh1.
void WarpCell(const Mesh& destination, const Mesh& source, int i, int j, SpanWriter writer);

// SlotLeft -> SlotWarpedLeft (warpSource 0) or SlotRight -> SlotWarpedRight (1); nearest
// fixed-point sampling, or four samples when resample is set. Rows outside the image are not
// written; source positions are clamped into the image.
void WriteRgbSpan(int16_t xl, int16_t xr, int16_t y, const AffineMap& map);
// LeftIndex -> RightIndex, nearest sampling; does not count warpedPixels.
void WriteIndexSpan(int16_t xl, int16_t xr, int16_t y, const AffineMap& map);

// Mesh coordinates are 16-bit, so no span is longer than this.
constexpr int kMaxSpanPixels = 32768;

// The part of a span inside the image; false when nothing of it is.
bool ClipSpan(int& xl, int& xr, int y);
// The picture a span is sampled in, and how: what WriteRgbSpan takes from the settings.
struct SpanSampling {
    int width = 0, height = 0;
    bool resample = false;
};
// Pixels xl .. xl + n - 1 of row y of an inside span, sampled from source slot `slot` read
// straight from `pages` (no window is mapped, so any thread may do it while nobody writes the
// store): the bytes WriteRgbSpan writes, into `out`, which has 3n bytes and one spare.
void SampleSpanFromPages(const StorePages& pages, const SpanSampling& sampling, int xl, int n,
                         int y, const AffineMap& map, int slot, uint8_t* out);

// Nearest sampling works in 16.16 fixed point: u = (x DU + RU) >> 16, with DU = ux 2^16 and
// RU = (uy y + uc) 2^16 rounded once per row in double precision. Rounding and the 2^-16 step
// keep every position within a quarter pixel of the exact map across any 16-bit span, and an
// exact map (the identity) stays exact. The terms are held to +-2^46 so that no sum of a
// degenerate triangle's absurd map can overflow; such positions are clamped anyway.
constexpr int kNearestShift = 16;
inline int64_t NearestFixed(double v) {
    constexpr double kOne = 65536.0;
    constexpr double kLimit = 70368744177664.0;  // 2^46
    const double scaled = v * kOne;
    if (!(scaled > -kLimit)) return scaled != scaled ? 0 : -static_cast<int64_t>(kLimit);
    if (scaled >= kLimit) return static_cast<int64_t>(kLimit);
    return static_cast<int64_t>(scaled + (scaled < 0 ? -0.5 : 0.5));  // inline, unlike llround
}

// NearestFixed of a value whose scaled form lies inside the limits: the same rounding, without
// the clamps.
inline int64_t NearestFixedInside(double v) {
    const double scaled = v * 65536.0;
    return static_cast<int64_t>(scaled + std::copysign(0.5, scaled));
}

// A nearest-sampled span whose source positions one window shows: pixel i of the span reads
// At((u + i du) >> 16, (v + i dv) >> 16), with a spare byte after each pixel.
struct NearestSpan {
    AreaWindow window;
    int64_t u = 0, v = 0, du = 0, dv = 0;
};
// A map's 16.16 steps along a row, the same for every span of its triangle.
struct NearestSteps {
    int64_t du = 0, dv = 0;
};
inline NearestSteps StepsOf(const AffineMap& map) {
    return {NearestFixed(map.ux), NearestFixed(map.vx)};
}
// A map's terms that change from row to row, in the double precision the sums take.
struct NearestTerms {
    double uy = 0, uc = 0, vy = 0, vc = 0;
};
inline NearestTerms TermsOf(const AffineMap& m) {
    return {m.uy, m.uc, m.vy, m.vc};
}
// The sums of the span from column xl of row y, u then v.
inline int64_t NearestStartU(const NearestTerms& t, const NearestSteps& steps, int xl, double y) {
    return xl * steps.du + NearestFixed(t.uy * y + t.uc);
}
inline int64_t NearestStartV(const NearestTerms& t, const NearestSteps& steps, int xl, double y) {
    return xl * steps.dv + NearestFixed(t.vy * y + t.vc);
}
// The same with every term inside NearestFixed's limits, as TermsInside tells.
inline int64_t NearestStartUInside(const NearestTerms& t, const NearestSteps& steps, int xl,
                                   double y) {
    return xl * steps.du + NearestFixedInside(t.uy * y + t.uc);
}
inline int64_t NearestStartVInside(const NearestTerms& t, const NearestSteps& steps, int xl,
                                   double y) {
    return xl * steps.dv + NearestFixedInside(t.vy * y + t.vc);
}
// Whether the row terms of every row from top to bottom lie well inside NearestFixed's limits:
// they are linear in y, so the end rows bound them.
inline bool TermsInside(const NearestTerms& t, int top, int bottom) {
    constexpr double kRoom = 536870912.0;  // 2^45 in 16.16
    for (const double y : {static_cast<double>(top), static_cast<double>(bottom)})
        if (!(std::fabs(t.uy * y + t.uc) < kRoom && std::fabs(t.vy * y + t.vc) < kRoom))
            return false;
    return true;
}
// Only the sums of such a span from column xl of row y, its window left empty.
inline void NearestSums(const AffineMap& m, const NearestSteps& steps, int xl, int y,
                        NearestSpan& span) {
    const double yd = static_cast<double>(y);
    const NearestTerms terms = TermsOf(m);
    span.du = steps.du;
    span.dv = steps.dv;
    span.u = NearestStartU(terms, steps, xl, yd);
    span.v = NearestStartV(terms, steps, xl, yd);
}
// The span from column xl of row y, `steps` those of `map`; false when it needs the general path
// (positions outside the image, or pages apart).
bool NearestSpanFromPages(const StorePages& pages, int xl, int n, int y, const AffineMap& map,
                          const NearestSteps& steps, int slot, NearestSpan& span);
