#include "morph/mesh_warp.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/settings.h"
#include "image/image_store.h"

int16_t warpSource = 0;
uint32_t warpedPixels = 0;

namespace {

uint8_t spanBuffer[3 * kMaxSpanPixels + 1];  // + 1: pixels are stored as 32-bit words

int Clamp(int64_t v, int high) {
    return v < 0 ? 0 : (v > high ? high : static_cast<int>(v));
}

constexpr int kFixedShift = kNearestShift;

struct FixedRow {
    int64_t u = 0, v = 0, du = 0, dv = 0;
    FixedRow(int x, int y, const AffineMap& m) {
        NearestSpan s;
        NearestSums(m, StepsOf(m), x, y, s);
        u = s.u, v = s.v, du = s.du, dv = s.dv;
    }
    int64_t U() const { return u >> kFixedShift; }
    int64_t V() const { return v >> kFixedShift; }
    void Step() {
        u += du;
        v += dv;
    }
};

// Where sampling reads: through the store's read window (the program's own thread), or
// straight from the pages (frame workers). Both give the same bytes.
struct WindowSource {
    AreaWindow Window(int area, int64_t x0, int64_t x1, int64_t y0, int64_t y1, int slack) const {
        return ShowArea(area, x0, x1, y0, y1, slack);
    }
    void Pixel(int x, int row, uint8_t* bgr) const { ReadRgbPixel(x, row, bgr[0], bgr[1], bgr[2]); }
};

struct PageSource {
    const StorePages& pages;
    AreaWindow Window(int area, int64_t x0, int64_t x1, int64_t y0, int64_t y1, int slack) const {
        return pages.Window(area, x0, x1, y0, y1, slack);
    }
    void Pixel(int x, int row, uint8_t* bgr) const { pages.Pixel(x, row, bgr); }
};

// Pixels [first, first + n) of a span from the fixed-point sums `f` of its first pixel. A piece
// whose positions the store can show in one window is read straight from it; any other piece
// is halved, down to short pieces that go pixel by pixel. The pieces are read left to right, so
// the window ends up showing what per-pixel reads would leave.
template <typename Source>
void NearestRgbPiece(const Source& source, const FixedRow& f, int first, int n, int slot, int w1,
                     int h1, uint8_t* span) {
    FixedRow g = f;
    g.u += first * f.du;
    g.v += first * f.dv;
    // The positions are linear along the span and the shift rounds monotonically, so the
    // pixels of the two ends bound every pixel between them.
    const int64_t u0 = g.U(), v0 = g.V();
    const int64_t u1 = (g.u + (n - 1) * f.du) >> kFixedShift;
    const int64_t v1 = (g.v + (n - 1) * f.dv) >> kFixedShift;
    // One byte more than the pixels need, so that each pixel moves as one 32-bit word.
    const AreaWindow window = source.Window(slot, std::min(u0, u1), std::max(u0, u1),
                                            std::min(v0, v1), std::max(v0, v1), 1);
    uint8_t* out = span + 3 * first;
    if (window) {
        int64_t u = g.u, v = g.v;
        const int64_t du = f.du, dv = f.dv;
        if (v0 == v1) {
            // One source row for the whole piece, the common case of a gently bent mesh.
            const uint8_t* row = window.At(0, v0);
            for (int i = 0; i < n; ++i, out += 3, u += du)
                std::memcpy(out, row + 3 * (u >> kFixedShift), 4);
            return;
        }
        for (int i = 0; i < n; ++i, out += 3, u += du, v += dv)  // the fourth byte is
            std::memcpy(out, window.At(u >> kFixedShift, v >> kFixedShift), 4);  // overwritten next
        return;
    }
    if (n > 16) {
        const int half = n / 2;
        NearestRgbPiece(source, f, first, half, slot, w1, h1, span);
        NearestRgbPiece(source, f, first + half, n - half, slot, w1, h1, span);
        return;
    }
    const int sourceRow0 = slot * (h1 + 1);
    for (int i = 0; i < n; ++i, out += 3, g.Step()) {
        const int u = Clamp(g.U(), w1);
        const int v = Clamp(g.V(), h1);
        source.Pixel(u, sourceRow0 + v, out);
    }
}

// The four positions of a pixel lie a quarter pixel either side of its centre. One that falls
// outside the image (left of column 0, above row 0, right of W, below H) takes the position
// mirrored across the pixel's centre instead: the nearest sample inside, so that the border
// pixels average their own picture instead of black.
struct QuarterOffsets {
    float left, right;
};
QuarterOffsets Quarters(int x, int size) {
    return {x == 0 ? 0.25f : -0.25f, x == size ? -0.25f : 0.25f};
}

// Four-sample pixels xl .. xl + n - 1 straight from the read window when every position lies
// inside the image and inside one page; false when the span needs the general loop.
template <typename Source>
bool FourSampleFromWindow(const Source& source, int xl, int n, int y, const AffineMap& map,
                          int slot, int w1, int h1, uint8_t* out) {
    const int w = w1 + 1;
    const float yf = static_cast<float>(y);
    const QuarterOffsets qy = Quarters(y, h1 + 1);
    const float py[2] = {yf + qy.left, yf + qy.right};
    float uMin = 0, uMax = 0, vMin = 0, vMax = 0;
    bool first = true;
    for (int x : {xl, xl + n - 1}) {
        const float xf = static_cast<float>(x);
        const QuarterOffsets qx = Quarters(x, w);
        for (float px : {xf + qx.left, xf + qx.right}) {
            for (float q : py) {
                const float u = map.ux * px + map.uy * q + map.uc;
                const float v = map.vx * px + map.vy * q + map.vc;
                if (first) {
                    uMin = uMax = u;
                    vMin = vMax = v;
                    first = false;
                }
                uMin = std::min(uMin, u), uMax = std::max(uMax, u);
                vMin = std::min(vMin, v), vMax = std::max(vMax, v);
            }
        }
    }
    // Every operation of the map rounds monotonically, so along the span each position moves one
    // way only and the ends bound them all. NaN fails here too.
    if (!(uMin >= 0.0f && vMin >= 0.0f && uMax < static_cast<float>(w) &&
          vMax < static_cast<float>(h1 + 1)))
        return false;
    const AreaWindow window =
        source.Window(slot, static_cast<int64_t>(uMin), static_cast<int64_t>(uMax),
                      static_cast<int64_t>(vMin), static_cast<int64_t>(vMax), 0);
    if (!window) return false;
    for (int i = 0; i < n; ++i, out += 3) {
        const int x = xl + i;
        const float xf = static_cast<float>(x);
        const QuarterOffsets qx = Quarters(x, w);
        const float px[2] = {xf + qx.left, xf + qx.right};
        unsigned sum[3] = {0, 0, 0};
        for (int k = 0; k < 4; ++k) {
            const float fx = px[k & 1], fy = py[k >> 1];
            const int u = static_cast<int>(map.ux * fx + map.uy * fy + map.uc);
            const int v = static_cast<int>(map.vx * fx + map.vy * fy + map.vc);
            const uint8_t* pixel = window.At(u, v);
            sum[0] += pixel[0];
            sum[1] += pixel[1];
            sum[2] += pixel[2];
        }
        for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(sum[c] / 4);
    }
    return true;
}

// Pixels xl .. xl + n - 1 into `out` through the store, one position at a time, each clamped
// into the image.
template <typename Source>
void FourSampleByPixel(const Source& source, int xl, int n, int y, const AffineMap& map, int slot,
                       int w1, int h1, uint8_t* out) {
    const float yf = static_cast<float>(y);
    const QuarterOffsets qy = Quarters(y, h1 + 1);
    const float py[2] = {yf + qy.left, yf + qy.right};
    for (int i = 0; i < n; ++i, out += 3) {
        const int x = xl + i;
        const float xf = static_cast<float>(x);
        const QuarterOffsets qx = Quarters(x, w1 + 1);
        const float px[2] = {xf + qx.left, xf + qx.right};
        unsigned sum[3] = {0, 0, 0};
        for (int k = 0; k < 4; ++k) {
            const float fx = px[k & 1], fy = py[k >> 1];
            const int u = Clamp(TruncToInt(map.ux * fx + map.uy * fy + map.uc), w1);
            const int v = Clamp(TruncToInt(map.vx * fx + map.vy * fy + map.vc), h1);
            uint8_t sample[3];
            source.Pixel(u, slot * (h1 + 1) + v, sample);
            sum[0] += sample[0];
            sum[1] += sample[1];
            sum[2] += sample[2];
        }
        for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(sum[c] / 4);
    }
}

// No pixel depends on another, so a span is cut into pieces that each fit one page.
template <typename Source>
void FourSamplePiece(const Source& source, int xl, int n, int y, const AffineMap& map, int slot,
                     int w1, int h1, uint8_t* out) {
    if (FourSampleFromWindow(source, xl, n, y, map, slot, w1, h1, out)) return;
    if (n > 8) {
        const int half = n / 2;
        FourSamplePiece(source, xl, half, y, map, slot, w1, h1, out);
        FourSamplePiece(source, xl + half, n - half, y, map, slot, w1, h1, out + 3 * half);
        return;
    }
    FourSampleByPixel(source, xl, n, y, map, slot, w1, h1, out);
}

// Span pixels xl .. xl + n - 1 of row y from source slot `slot` into `span`, by `sampling`.
template <typename Source>
void SampleRgbSpan(const Source& source, const SpanSampling& sampling, int xl, int n, int y,
                   const AffineMap& map, int slot, uint8_t* span) {
    if (n <= 0) return;
    const int w1 = sampling.width - 1, h1 = sampling.height - 1;
    if (sampling.resample)
        FourSamplePiece(source, xl, n, y, map, slot, w1, h1, span);
    else
        NearestRgbPiece(source, FixedRow(xl, y, map), 0, n, slot, w1, h1, span);
}

}  // namespace

bool ClipSpan(int& xl, int& xr, int y) {
    if (y < 0 || y >= settings.workHeight) return false;
    if (xl < 0) xl = 0;
    if (xr > settings.workWidth) xr = settings.workWidth;
    return xl < xr;
}

bool NearestSpanFromPages(const StorePages& pages, int xl, int n, int y, const AffineMap& map,
                          const NearestSteps& steps, int slot, NearestSpan& span) {
    if (n <= 0) return false;
    NearestSums(map, steps, xl, y, span);
    const int64_t u0 = span.u >> kFixedShift, v0 = span.v >> kFixedShift;
    const int64_t u1 = (span.u + (n - 1) * span.du) >> kFixedShift;
    const int64_t v1 = (span.v + (n - 1) * span.dv) >> kFixedShift;
    // The bounds NearestRgbPiece takes for a whole span, so the same spans go this way.
    span.window = pages.Window(slot, std::min(u0, u1), std::max(u0, u1), std::min(v0, v1),
                               std::max(v0, v1), 1);
    return static_cast<bool>(span.window);
}

void SampleSpanFromPages(const StorePages& pages, const SpanSampling& sampling, int xl, int n,
                         int y, const AffineMap& map, int slot, uint8_t* out) {
    SampleRgbSpan(PageSource{pages}, sampling, xl, n, y, map, slot, out);
}

AffineMap SolveAffine(float x0, float y0, float x1, float y1, float x2, float y2, float p0,
                      float q0, float p1, float q1, float p2, float q2) {
    float det = x0 * (y1 - y2) - y0 * (x1 - x2) + (x1 * y2 - x2 * y1);
    det = det + 1e-7f;
    AffineMap m;
    m.ux = (p0 * (y1 - y2) - y0 * (p1 - p2) + (p1 * y2 - p2 * y1)) / det;
    m.uy = (x0 * (p1 - p2) - p0 * (x1 - x2) + (x1 * p2 - x2 * p1)) / det;
    m.uc = (x0 * (y1 * p2 - y2 * p1) - y0 * (x1 * p2 - x2 * p1) + p0 * (x1 * y2 - x2 * y1)) / det;
    m.vx = (q0 * (y1 - y2) - y0 * (q1 - q2) + (q1 * y2 - q2 * y1)) / det;
    m.vy = (x0 * (q1 - q2) - q0 * (x1 - x2) + (x1 * q2 - x2 * q1)) / det;
    m.vc = (x0 * (y1 * q2 - y2 * q1) - y0 * (x1 * q2 - x2 * q1) + q0 * (x1 * y2 - x2 * y1)) / det;
    return m;
}

TriangleRows::TriangleRows(const WarpTriangle& triangle) {
    float x0 = triangle.x[0], y0 = triangle.y[0];
    float x1 = triangle.x[1], y1 = triangle.y[1];
    float x2 = triangle.x[2], y2 = triangle.y[2];
    auto swap = [](float& ax, float& ay, float& bx, float& by) {
        std::swap(ax, bx);
        std::swap(ay, by);
    };
    if (y1 < y0) swap(x0, y0, x1, y1);
    if (y2 < y1) swap(x1, y1, x2, y2);
    if (y1 < y0) swap(x0, y0, x1, y1);
    top = TruncToInt(y0);
    bottom = TruncToInt(y2);
    if (y1 == y0) {
        if (x1 > x0) swap(x0, y0, x1, y1);
        kind_ = kFlatTop;
        sA_ = (x2 - x0) / (y2 - y0 + 0.0001f);
        sB_ = (x2 - x1) / (y2 - y1 + 0.0001f);
    } else if (y1 == y2) {
        if (x2 < x1) swap(x1, y1, x2, y2);
        kind_ = kFlatBottom;
        sA_ = (x2 - x0) / (y2 - y0 + 0.0001f);
        sC_ = (x1 - x0) / (y1 - y0 + 0.0001f);
    } else {
        kind_ = kPointed;
        sA_ = (x2 - x0) / (y2 - y0 + 0.0001f);
        sC_ = (x1 - x0) / (y1 - y0 + 0.0001f);
        sB_ = (x2 - x1) / (y2 - y1 + 0.0001f);
        middle_ = TruncToInt(y1);
    }
    x0_ = x0, y0_ = y0, x1_ = x1, y1_ = y1;
}

void ScanTriangle(const WarpTriangle& triangle, SpanSink sink, void* context) {
    const TriangleRows rows(triangle);
    for (int y = rows.top; y <= rows.bottom; ++y) {
        int16_t xl, xr;
        rows.Row(y, xl, xr);
        sink(context, xl, xr, static_cast<int16_t>(y));
    }
}

void RasterizeTriangle(const WarpTriangle& triangle, const AffineMap& map, SpanWriter writer) {
    struct Context {
        const AffineMap& map;
        SpanWriter writer;
    } context{map, writer};
    ScanTriangle(
        triangle,
        [](void* c, int16_t xl, int16_t xr, int16_t y) {
            const Context& k = *static_cast<const Context*>(c);
            k.writer(xl, xr, y, k.map);
        },
        &context);
}

namespace {

// The corners of triangle `half` of cell (i, j), each triangle's diagonal from the top left.
void Corners(int cols, int i, int j, int half, int corners[3]) {
    corners[0] = i * cols + j;
    corners[1] = half == 0 ? (i + 1) * cols + j : i * cols + j + 1;
    corners[2] = (i + 1) * cols + j + 1;
}

}  // namespace

WarpTriangle CellTriangle(const Mesh& destination, int cols, int i, int j, int half) {
    int c[3];
    Corners(cols, i, j, half, c);
    WarpTriangle t;
    for (int v = 0; v < 3; ++v) {
        t.x[v] = destination.points[c[v]].x;
        t.y[v] = destination.points[c[v]].y;
    }
    return t;
}

AffineMap CellMap(const WarpTriangle& t, const Mesh& source, int cols, int i, int j, int half) {
    int c[3];
    Corners(cols, i, j, half, c);
    const MeshPoint* s = source.points;
    return SolveAffine(t.x[0], t.y[0], t.x[1], t.y[1], t.x[2], t.y[2], s[c[0]].x, s[c[0]].y,
                       s[c[1]].x, s[c[1]].y, s[c[2]].x, s[c[2]].y);
}

void WarpCell(const Mesh& destination, const Mesh& source, int i, int j, SpanWriter writer) {
    const int cols = meshSet.mesh1.cols;
    for (int half = 0; half < 2; ++half) {
        const WarpTriangle t = CellTriangle(destination, cols, i, j, half);
        RasterizeTriangle(t, CellMap(t, source, cols, i, j, half), writer);
    }
}

void WriteRgbSpan(int16_t xl16, int16_t xr16, int16_t y, const AffineMap& map) {
    warpedPixels += static_cast<uint32_t>(xr16 - xl16);
    int xl = xl16;
    int xr = xr16;
    if (!ClipSpan(xl, xr, y)) return;
    const int h = settings.workHeight;
    const int n = xr - xl;
    const int slot = warpSource == 0 ? SlotLeft : SlotRight;
    const SpanSampling sampling{settings.workWidth, settings.workHeight, settings.resample != 0};
    SampleRgbSpan(WindowSource{}, sampling, xl, n, y, map, slot, spanBuffer);
    const int target = warpSource == 0 ? SlotWarpedLeft : SlotWarpedRight;
    WriteRgbRow(spanBuffer, xl, target * h + y, n);
}

void WriteIndexSpan(int16_t xl16, int16_t xr16, int16_t y, const AffineMap& map) {
    int xl = xl16;
    int xr = xr16;
    if (!ClipSpan(xl, xr, y)) return;
    const int w1 = settings.workWidth - 1;
    const int h1 = settings.workHeight - 1;
    const int n = xr - xl;
    FixedRow f(xl, y, map);
    // As for the full-colour span: positions the store shows in one window are read straight
    // from it, anything else byte by byte through the store.
    const int64_t u0 = f.U(), v0 = f.V();
    const int64_t u1 = (f.u + (n - 1) * f.du) >> kFixedShift;
    const int64_t v1 = (f.v + (n - 1) * f.dv) >> kFixedShift;
    const AreaWindow window = n > 0 ? ShowArea(AreaLeftIndex, std::min(u0, u1), std::max(u0, u1),
                                               std::min(v0, v1), std::max(v0, v1))
                                    : AreaWindow{};
    if (window) {
        int64_t u = f.u, v = f.v;
        for (int i = 0; i < n; ++i, u += f.du, v += f.dv)
            spanBuffer[i] = *window.At(u >> kFixedShift, v >> kFixedShift);
    } else {
        for (int i = 0; i < n; ++i, f.Step())
            spanBuffer[i] = ReadIndexByte(Clamp(f.U(), w1), Clamp(f.V(), h1));
    }
    WriteIndexBytes(spanBuffer, xl, settings.workHeight + y, n);
}
