// The triangle warp: every mesh cell is cut along its top-left to bottom-right diagonal into two
// triangles, each mapped affinely from the destination mesh to the source mesh and scanned row
// by row into a span writer.
#pragma once

#include <cstdint>
#include <vector>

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

// Cell (i, j): the lower-left triangle first, then the upper-right. Both meshes are indexed with
// the cols of mesh1.
void WarpCell(const Mesh& destination, const Mesh& source, int i, int j, SpanWriter writer);

// SlotLeft -> SlotWarpedLeft (warpSource 0) or SlotRight -> SlotWarpedRight (1); nearest
// fixed-point sampling, or four samples when resample is set. Rows outside the image are not
// written; source positions are clamped into the image.
void WriteRgbSpan(int16_t xl, int16_t xr, int16_t y, const AffineMap& map);
class StorePages;
// While set, WriteRgbSpan reads its source slot straight from these pages instead of through
// the read window (the same bytes, without remapping); null goes back to the window.
void ReadSourcesFromPages(const StorePages* pages);
// LeftIndex -> RightIndex, nearest sampling; does not count warpedPixels.
void WriteIndexSpan(int16_t xl, int16_t xr, int16_t y, const AffineMap& map);

// Mesh coordinates are 16-bit, so no span is longer than this.
constexpr int kMaxSpanPixels = 32768;

// A frame worker's own warp: the source slots read straight from their pages, the warped image
// written to a buffer of its own (3 W H bytes, top row first), the same pixels WriteRgbSpan
// gives. Each thread sets its own target.
struct WarpTarget {
    const StorePages* pages = nullptr;
    int sourceSlot = 0;         // SlotLeft or SlotRight
    uint8_t* warped = nullptr;  // the image this pass writes
    uint32_t pixels = 0;        // span pixels handed in, counted as WriteRgbSpan counts them
    std::vector<uint8_t> span = std::vector<uint8_t>(3 * kMaxSpanPixels + 1);
};
void UseWarpTarget(WarpTarget* target);
void WriteTargetSpan(int16_t xl, int16_t xr, int16_t y, const AffineMap& map);
