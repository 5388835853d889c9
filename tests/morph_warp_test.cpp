/*
 * Checks the mesh warp in stages: the affine map solved from two triangles, the row spans a
 * triangle breaks into, and the pixels that span writers put into a picture. A picture test
 * creates a store, fills the source, sets up the meshes and the frame mesh, and then WarpAll
 * drives the chosen writer over the cells. Expected pixels are worked out apart from the warp, by
 * a closed formula, barycentric weights or the recorded maps evaluated again. The tests work
 * through shared globals (meshSet, settings, warpSource, warpedPixels and the two recording
 * vectors), so a test must set or clear what it relies on before it warps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "morph/mesh_warp.h"
#include "morph_fixture.h"

using namespace morphtest;

namespace {

// One row of a triangle. The right end is exclusive: {0, 4, 0} covers columns 0 to 3, and equal
// ends mean an empty span that is still reported.
struct Span {
    int xl, xr, y;
    bool operator==(const Span& o) const { return xl == o.xl && xr == o.xr && y == o.y; }
};
// Record only appends, so a test clears this before the pass it wants to inspect; otherwise spans
// of an earlier triangle would be compared too.
std::vector<Span> recorded;
// Has the signature of a pixel writer, so it can be handed to the rasterizer in place of one. It
// keeps the geometry before any clipping and drops the map.
void Record(int16_t xl, int16_t xr, int16_t y, const AffineMap&) {
    recorded.push_back({xl, xr, y});
}

// Takes the cell counts from meshSet.mesh1 and not from its arguments, so mesh1 must have the same
// rows and columns as both meshes passed in. A 10 x 10 mesh gives 81 cells. The fixed visiting
// order matters: where cells overlap, the later one's pixels remain.
void WarpAll(const Mesh& destination, const Mesh& source, SpanWriter writer) {
    for (int i = 0; i < meshSet.mesh1.rows - 1; ++i)
        for (int j = 0; j < meshSet.mesh1.cols - 1; ++j)
            WarpCell(destination, source, i, j, writer);
}

}  // namespace

// The map runs backwards, from destination to source, because the warp asks for each destination
// pixel where to read. For the mirror case the solution is u = 17 - x and v = y, so vertex (17, 0)
// must give (0, 0).
TEST(MeshWarp, SolveAffineTakesEachDestinationVertexToItsSource) {
    const struct {
        const char* name;
        float d[6], s[6];
    } cases[] = {
        {"identity on a right triangle", {0, 0, 40, 0, 40, 30}, {0, 0, 40, 0, 40, 30}},
        {"skewed map", {1, 2, 10, 3, 4, 9}, {13, 8, 38, 1.5f, 40, 7.5f}},
        {"mirror", {0, 0, 17, 0, 0, 11}, {17, 0, 0, 0, 17, 11}},
    };
    for (const auto& c : cases) {
        AffineMap m = SolveAffine(c.d[0], c.d[1], c.d[2], c.d[3], c.d[4], c.d[5], c.s[0], c.s[1],
                                  c.s[2], c.s[3], c.s[4], c.s[5]);
        for (int k = 0; k < 3; ++k) {
            // Vertices are stored as x, y pairs: vertex k sits at 2k and 2k + 1 in both arrays.
            float x = c.d[2 * k], y = c.d[2 * k + 1];
            EXPECT_NEAR(m.ux * x + m.uy * y + m.uc, c.s[2 * k], 1e-3) << c.name << " vertex " << k;
            EXPECT_NEAR(m.vx * x + m.vy * y + m.vc, c.s[2 * k + 1], 1e-3)
                << c.name << " vertex " << k;
        }
    }
    AffineMap id = SolveAffine(0, 0, 0, 480, 640, 480, 0, 0, 0, 480, 640, 480);
    // Compared without a tolerance, unlike the cases above: an unmoved mesh must not bring even a
    // tiny slope error into the picture.
    EXPECT_EQ(id.ux, 1.0f) << "whole-image triangles solve to the exact identity";
    EXPECT_EQ(id.vy, 1.0f);
    EXPECT_EQ(id.uy, 0.0f);
    EXPECT_EQ(id.uc, 0.0f);
    EXPECT_EQ(id.vc, 0.0f);
}

// Covers three ways of having no area: a single point, a sloping line and a horizontal line. A
// flat triangle must still yield usable numbers and at least one span, since a mesh can collapse a
// cell.
TEST(MeshWarp, DegenerateTrianglesDoNotDivideByZero) {
    const float cases[][6] = {{5, 5, 5, 5, 5, 5}, {0, 0, 10, 10, 20, 20}, {3, 7, 9, 7, 30, 7}};
    for (const auto& d : cases) {
        AffineMap m = SolveAffine(d[0], d[1], d[2], d[3], d[4], d[5], 1, 2, 3, 4, 5, 6);
        for (float v : {m.ux, m.uy, m.uc, m.vx, m.vy, m.vc}) EXPECT_FALSE(std::isnan(v));
        WarpTriangle t;
        for (int k = 0; k < 3; ++k) {
            t.x[k] = d[2 * k];
            t.y[k] = d[2 * k + 1];
        }
        recorded.clear();
        RasterizeTriangle(t, m, Record);
        ASSERT_FALSE(recorded.empty());
        // Rows come out from top to bottom, starting at the truncated smallest y and ending at the
        // truncated largest. For the single point, first and last are both row 5; for the sloping
        // line they are 0 and 20.
        EXPECT_EQ(recorded.front().y, static_cast<int>(std::min({d[1], d[3], d[5]})));
        EXPECT_EQ(recorded.back().y, static_cast<int>(std::max({d[1], d[3], d[5]})));
    }
}

// The spans are the rasterizer's exact results, not ideal geometry. An edge moving right that
// meets a whole column ends one lower: in the flat bottom case the right edge is at 3 on row 2,
// yet the span ends at 2. An edge moving left keeps the column: in the flat top case row 1 ends at
// 3.
TEST(MeshWarp, RasterizedSpansOfTheThreeTriangleShapes) {
    const struct {
        const char* name;
        float v[6];
        std::vector<Span> spans;
    } cases[] = {
        {"flat top", {0, 0, 4, 0, 0, 4}, {{0, 4, 0}, {0, 3, 1}, {0, 2, 2}, {0, 1, 3}, {0, 0, 4}}},
        {"flat bottom",
         {2, 0, 0, 4, 4, 4},
         {{2, 2, 0}, {1, 2, 1}, {1, 2, 2}, {0, 3, 3}, {0, 3, 4}}},
        {"general, vertices unsorted",
         {2, 5, 6, 2, 0, 0},
         {{0, 0, 0}, {0, 2, 1}, {0, 5, 2}, {1, 4, 3}, {1, 3, 4}, {1, 2, 5}}},
        {"fractional rows",
         {0.5f, 1.7f, 8.5f, 1.7f, 4.5f, 3.2f},
         {{4, 4, 1}, {4, 4, 2}, {4, 4, 3}}},
    };
    for (const auto& c : cases) {
        WarpTriangle t;
        for (int k = 0; k < 3; ++k) {
            t.x[k] = c.v[2 * k];
            t.y[k] = c.v[2 * k + 1];
        }
        recorded.clear();
        // A blank map is enough here, as Record ignores it.
        RasterizeTriangle(t, AffineMap{}, Record);
        if (std::string(c.name) == "fractional rows") {
            // Rows 1 to 3 (trunc of 1.7 and 3.2), both ends included.
            ASSERT_EQ(recorded.size(), 3u) << c.name;
            for (size_t k = 0; k < 3; ++k)
                EXPECT_EQ(recorded[k].y, static_cast<int>(k) + 1) << c.name;
            continue;
        }
        // The count must stop the test when it differs, because the loop below indexes recorded by
        // the expected size.
        ASSERT_EQ(recorded.size(), c.spans.size()) << c.name;
        for (size_t k = 0; k < c.spans.size(); ++k) {
            EXPECT_EQ(recorded[k].xl, c.spans[k].xl) << c.name << " row " << k;
            EXPECT_EQ(recorded[k].xr, c.spans[k].xr) << c.name << " row " << k;
            EXPECT_EQ(recorded[k].y, c.spans[k].y) << c.name << " row " << k;
        }
    }
}

TEST(MeshWarp, DefaultMeshOntoItselfReproducesThePictureInNearestMode) {
    FreshStore(211, 97);  // rows and pixels straddle page ends
    FillSlot(SlotLeft, [](int x, int y) { return Encoded(x, y, 1); });
    FillSlot(SlotRight, [](int x, int y) { return Encoded(x, y, 2); });
    // A marker colour in the other target slot, so that a write running past the end of the left
    // one becomes visible. The rasterizer includes the bottom row of a triangle, so a mesh edge at
    // y = H produces a span that has no row in the image.
    FillSlot(SlotWarpedRight, [](int, int) { return Bgr{1, 2, 3}; });
    BuildFrameMesh(0);
    // 0 makes the writer read SlotLeft and fill SlotWarpedLeft; 1, used further down, does the
    // same for the right pair.
    warpSource = 0;
    warpedPixels = 0;
    WarpAll(meshSet.frameMesh, meshSet.mesh1, WriteRgbSpan);
    const std::vector<Bgr> left = ReadSlot(SlotLeft), warped = ReadSlot(SlotWarpedLeft);
    for (size_t p = 0; p < left.size(); ++p) ASSERT_EQ(warped[p], left[p]) << "pixel " << p;
    for (const Bgr& p : ReadSlot(SlotWarpedRight))
        ASSERT_EQ(p, (Bgr{1, 2, 3}))
            << "row y = H of the first pass is not written into the next slot";

    uint32_t expected = 0;
    recorded.clear();
    // Repeats the same warp with the recording writer to get the unclipped widths, then compares
    // their sum with what WriteRgbSpan added to the counter.
    WarpAll(meshSet.frameMesh, meshSet.mesh1, Record);
    for (const Span& s : recorded) expected += static_cast<uint32_t>(s.xr - s.xl);
    EXPECT_EQ(warpedPixels, expected) << "every span counts, rows outside the image too";

    warpSource = 1;
    WarpAll(meshSet.frameMesh, meshSet.mesh2, WriteRgbSpan);
    const std::vector<Bgr> right = ReadSlot(SlotRight), warpedRight = ReadSlot(SlotWarpedRight);
    for (size_t p = 0; p < right.size(); ++p) ASSERT_EQ(warpedRight[p], right[p]) << "pixel " << p;
}

// Four samples a quarter pixel around each centre; on the top row and the left column the
// positions outside the image take the mirrored ones inside, so a border pixel averages its
// own picture (no black, no neighbour's leftover).
TEST(MeshWarp, FourSampleResamplingAveragesWithTheBorderRules) {
    const int w = 211, h = 97;  // rows straddle page ends
    const struct {
        const char* name;
        // A plain function, so that the same pattern both fills the slot and yields the expected
        // samples. The lambdas below must therefore capture nothing.
        Bgr (*source)(int, int);
    } cases[] = {
        {"a pattern",
         [](int x, int y) {
             // The conversions wrap modulo 256, which gives neighbouring pixels distinct values
             // over the whole width: x = 30, y = 5 gives 335, stored as 79.
             return Bgr{uint8_t(x * 11 + y), uint8_t(y * 17 + 3), uint8_t((x * y * 5) % 251)};
         }},
        {"one flat colour",
         [](int, int) {
             // Averaging four equal pixels must return the colour unchanged. With 255 the sum
             // reaches 1020, so the total needs more than a byte.
             return Bgr{182, 136, 255};
         }},
    };
    for (const auto& c : cases) {
        FreshStore(w, h);
        settings.resample = 1;
        FillSlot(SlotLeft, c.source);
        BuildFrameMesh(0);
        warpSource = 0;
        WarpAll(meshSet.frameMesh, meshSet.mesh1, WriteRgbSpan);
        const std::vector<Bgr> got = ReadSlot(SlotWarpedLeft);
        // The identity map: positions x - 0.25 and y - 0.25 truncate to x - 1 and y - 1, and on
        // the border to x and y themselves.
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Columns and rows of the four samples. Pixel (5, 0) reads columns 4 and 5 twice
                // each, all on row 0; pixel (0, 0) reads itself four times.
                const int px[4] = {std::max(x - 1, 0), x, std::max(x - 1, 0), x};
                const int py[4] = {std::max(y - 1, 0), std::max(y - 1, 0), y, y};
                int sum[3] = {0, 0, 0};
                for (int k = 0; k < 4; ++k) {
                    const Bgr s = c.source(px[k], py[k]);
                    sum[0] += s.b, sum[1] += s.g, sum[2] += s.r;
                }
                // The average is cut, not rounded. In the pattern, green at row 3 comes from 37,
                // 37, 54 and 54: the sum 182 gives 45, not 46.
                const Bgr expected{uint8_t(sum[0] / 4), uint8_t(sum[1] / 4), uint8_t(sum[2] / 4)};
                ASSERT_EQ(got[y * w + x], expected)
                    << c.name << ", pixel (" << x << ", " << y << ")";
            }
        }
    }
}

TEST(MeshWarp, MovedInteriorPointMovesThePictureAsAPiecewiseAffineWarp) {
    const int w = 61, h = 47;
    FreshStore(w, h);
    // The picture stores its own coordinates, column in red and row in green, so a warped pixel
    // tells where it was read. Both sizes stay below 256, so nothing wraps; the constant blue
    // shows that the pixel came from this picture.
    FillSlot(SlotLeft, [](int x, int y) { return Bgr{7, uint8_t(y), uint8_t(x)}; });
    SetMeshGrid(meshSet.mesh1, 3, 3);
    meshSet.mesh2 = meshSet.mesh1;
    // Point 4 is the centre of the 3 x 3 grid. With the eight outer points shared, the four cells
    // around it bend while the image border stays covered.
    meshSet.mesh2.points[4] = {static_cast<int16_t>(meshSet.mesh1.points[4].x + 9),
                               static_cast<int16_t>(meshSet.mesh1.points[4].y - 6)};
    BuildFrameMesh(1);  // destination: the moved mesh; source: the regular one
    warpSource = 0;
    WarpAll(meshSet.frameMesh, meshSet.mesh1, WriteRgbSpan);
    const std::vector<Bgr> got = ReadSlot(SlotWarpedLeft);

    // Independently: find the destination triangle holding the pixel, map it in double.
    const Mesh& d = meshSet.frameMesh;
    const Mesh& s = meshSet.mesh1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            bool found = false;
            double eu = 0, ev = 0;
            for (int i = 0; i < 2 && !found; ++i) {
                for (int j = 0; j < 2 && !found; ++j) {
                    // Both triangles share the diagonal from top left to bottom right; cell (1, 0)
                    // gives {3, 6, 7} and {3, 4, 7}. This must be the split the warp uses, since
                    // the other diagonal would map the pixels of a bent cell differently.
                    const int tris[2][3] = {{i * 3 + j, (i + 1) * 3 + j, (i + 1) * 3 + j + 1},
                                            {i * 3 + j, i * 3 + j + 1, (i + 1) * 3 + j + 1}};
                    for (const auto& t : tris) {
                        const double x0 = d.points[t[0]].x, y0 = d.points[t[0]].y;
                        const double x1 = d.points[t[1]].x, y1 = d.points[t[1]].y;
                        const double x2 = d.points[t[2]].x, y2 = d.points[t[2]].y;
                        // Twice the signed area. The two triangles of a cell wind in opposite
                        // directions, but the sign cancels in the divisions below, so one formula
                        // serves both.
                        const double den = (y1 - y2) * (x0 - x2) + (x2 - x1) * (y0 - y2);
                        const double a = ((y1 - y2) * (x - x2) + (x2 - x1) * (y - y2)) / den;
                        const double b = ((y2 - y0) * (x - x2) + (x0 - x2) * (y - y2)) / den;
                        const double c = 1 - a - b;
                        // The small tolerance keeps a pixel lying exactly on an edge from being
                        // rejected by both neighbours. Which one takes it does not matter, as both
                        // maps agree along a shared edge.
                        if (a < -1e-9 || b < -1e-9 || c < -1e-9) continue;
                        // The weights that place the pixel in the destination triangle, applied to
                        // the source vertices, give the affine image of that pixel.
                        eu = a * s.points[t[0]].x + b * s.points[t[1]].x + c * s.points[t[2]].x;
                        ev = a * s.points[t[0]].y + b * s.points[t[1]].y + c * s.points[t[2]].y;
                        found = true;
                        break;
                    }
                }
            }
            ASSERT_TRUE(found) << x << "," << y;
            const Bgr p = got[y * w + x];
            const int u = static_cast<int>(eu), v = static_cast<int>(ev);
            // One pixel of slack, because a position that falls on a whole number may land just
            // below it in the warp's coarser arithmetic and then truncate to the previous pixel.
            EXPECT_LE(std::abs(p.r - u), 1)
                << "pixel (" << x << ", " << y << ") reads column " << int(p.r);
            EXPECT_LE(std::abs(p.g - v), 1)
                << "pixel (" << x << ", " << y << ") reads row " << int(p.g);
            EXPECT_EQ(p.b, 7);
        }
    }
    const Bgr centre = got[d.points[4].y * w + d.points[4].x];
    EXPECT_NEAR(centre.r, s.points[4].x, 1)
        << "the moved point shows what was under the regular one";
    EXPECT_NEAR(centre.g, s.points[4].y, 1);
}

TEST(MeshWarp, SourcePositionsOutsideTheImageAreClamped) {
    const int w = 29, h = 19;
    const struct {
        const char* name;
        int16_t sx, sy;
        int ex, ey;
    } cases[] = {
        {"beyond the bottom right", 600, 500, w - 1, h - 1},
        {"before the top left", -300, -200, 0, 0},
        {"right border line x = W", w, 5, w - 1, 5},
    };
    for (const auto& c : cases) {
        FreshStore(w, h);
        FillSlot(SlotLeft, [](int x, int y) { return Encoded(x, y, 1); });
        // With all source corners on one point the map is constant, so the whole target must show
        // one source pixel. For x = W = 29 that is column 28, the last one in the image.
        for (int p = 0; p < 4; ++p) meshSet.mesh1.points[p] = {c.sx, c.sy};
        meshSet.frameMesh = meshSet.mesh2;  // the default corners as destination
        warpSource = 0;
        WarpAll(meshSet.frameMesh, meshSet.mesh1, WriteRgbSpan);
        for (const Bgr& p : ReadSlot(SlotWarpedLeft))
            ASSERT_EQ(p, Encoded(c.ex, c.ey, 1)) << c.name;
    }
}

TEST(MeshWarp, IndexSpansCopyTheLeftDisplayCopyIntoTheRight) {
    const int w = 211, h = 97;  // the display copies straddle page ends
    FreshStore(w, h, true);
    std::vector<uint8_t> row(w);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) row[x] = static_cast<uint8_t>(x * 7 + y * 13);
        WriteIndexRow(row.data(), y, 1);
        // Fills the right copy with another value, so that pixels the warp leaves alone do not
        // pass for copied ones.
        std::fill(row.begin(), row.end(), 0xEE);
        WriteIndexRow(row.data(), y, 2);
    }
    SetMeshGrid(meshSet.mesh1, 2, 2);
    meshSet.frameMesh = meshSet.mesh1;
    // An arbitrary nonzero count, so that both adding to it and resetting it would be noticed.
    warpedPixels = 12345;
    WarpAll(meshSet.frameMesh, meshSet.mesh1, WriteIndexSpan);
    EXPECT_EQ(warpedPixels, 12345u) << "the index writer does not count pixels";
    for (int y = 0; y < h; ++y) {
        ReadIndexRow(row.data(), y, 2);
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(row[x], static_cast<uint8_t>(x * 7 + y * 13)) << x << "," << y;
    }
    // Mirrored source: the right copy shows the left one flipped.
    meshSet.mesh1.points[0].x = w;
    meshSet.mesh1.points[1].x = 0;
    meshSet.mesh1.points[2].x = w;
    meshSet.mesh1.points[3].x = 0;
    // The corners are stored row by row, so swapping the x values within each row gives u = W - x
    // while the rows stay put.
    WarpAll(meshSet.frameMesh, meshSet.mesh1, WriteIndexSpan);
    for (int y = 0; y < h; ++y) {
        ReadIndexRow(row.data(), y, 2);
        // Starts at 1 because column 0 maps to u = W, which is outside the image and gets clamped,
        // so the formula does not hold there. Column 1 reads column 210.
        for (int x = 1; x < w; ++x)
            ASSERT_NEAR(row[x], static_cast<uint8_t>((w - x) * 7 + y * 13), 0) << x << "," << y;
    }
}

namespace {

// A span with its own copy of the map, so that sampling can be repeated after the warp has
// finished.
struct MapSpan {
    int xl, xr, y;
    AffineMap map;
};
// The position in this vector identifies a span: LastWriters returns such positions, so it must
// stay unchanged while they are in use.
std::vector<MapSpan> mapSpans;
void RecordWithMap(int16_t xl, int16_t xr, int16_t y, const AffineMap& m) {
    mapSpans.push_back({xl, xr, y, m});
}

}  // namespace

namespace {

// A regular n x n grid with every interior point moved by up to `jitter` pixels (a fixed LCG).
void JitteredGrid(Mesh& mesh, int n, int jitter) {
    // Only interior points are moved afterwards. The border stays on the image edge, so the mesh
    // still covers every pixel.
    SetMeshGrid(mesh, n, n);
    uint32_t state = 12345;
    for (int r = 1; r < n - 1; ++r)
        for (int c = 1; c < n - 1; ++c) {
            MeshPoint& p = mesh.points[r * n + c];
            state = state * 1664525u + 1013904223u;
            // The shift drops the weak low bits of the generator and leaves 24 bits, which cannot
            // turn negative as an int. With jitter 15 the remainder is 0 to 30, and the offset -15
            // to 15.
            p.x = static_cast<int16_t>(p.x + int(state >> 8) % (2 * jitter + 1) - jitter);
            state = state * 1664525u + 1013904223u;
            p.y = static_cast<int16_t>(p.y + int(state >> 8) % (2 * jitter + 1) - jitter);
        }
}

// For every destination pixel, the map of the last span that wrote it (-1: none).
std::vector<int> LastWriters(int w, int h) {
    std::vector<int> owner(static_cast<size_t>(w) * h, -1);
    for (size_t k = 0; k < mapSpans.size(); ++k) {
        const MapSpan& s = mapSpans[k];
        if (s.y < 0 || s.y >= h) continue;
        for (int x = std::max(s.xl, 0); x < std::min(s.xr, w); ++x)
            owner[static_cast<size_t>(s.y) * w + x] = static_cast<int>(k);
    }
    return owner;
}

// The source pixel the exact map names for destination (x, y): the map's single-precision
// terms evaluated in double, truncated and clamped into the image.
int ExactPixel(float a, float b, float c, int x, int y, int size) {
    const double p = double(a) * x + double(b) * y + double(c);
    // Clamping comes before the conversion, so a far-off position cannot overflow the int. Floor
    // and truncation differ only below zero, where both end at 0.
    return static_cast<int>(std::clamp(std::floor(p), 0.0, double(size - 1)));
}

}  // namespace

// Nearest sampling takes every pixel from within one pixel of the exact affine map, however
// far the column is from the image's left edge: a fixed point that rounds the slope too
// coarsely drifts by several pixels across a wide image and tears along the triangle edges.
TEST(MeshWarp, NearestSamplingStaysWithinOnePixelOfTheExactMapAtEverySize) {
    // The widest size is the hardest for a fixed-point slope: rounding to 1/65536 errs by at most
    // half a step, which over 20000 columns adds up to about 0.15 pixel.
    const struct {
        int w, h;
    } sizes[] = {{320, 200}, {640, 480}, {1024, 768}, {4000, 3000}, {20000, 400}};
    for (const auto& size : sizes) {
        const int w = size.w, h = size.h;
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        FreshStore(w, h, true);
        // Finds the bits needed for a column number and leaves the rest of the 24 to the row.
        // Width 20000 takes 15 bits, leaving 9, enough for 512 rows.
        int uBits = 0;
        while ((1 << uBits) < w) ++uBits;
        ASSERT_LE(h, 1 << (24 - uBits)) << "both coordinates fit the 24 bits of a pixel";
        // Every source pixel holds its own coordinates.
        FillSlot(SlotLeft, [uBits](int x, int y) {
            // Column in the low bits, row above it. At width 320, with 9 column bits, (300, 5)
            // becomes 300 + 5 * 512 = 2860, stored as blue 44, green 11, red 0.
            const uint32_t code = static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << uBits;
            return Bgr{uint8_t(code), uint8_t(code >> 8), uint8_t(code >> 16)};
        });
        SetMeshGrid(meshSet.mesh1, 10, 10);
        JitteredGrid(meshSet.mesh2, 10, 15);
        // Halfway between the grids, a frame point carries about half the jitter. At 320 x 200 the
        // rows are some 22 pixels apart and two neighbours can approach by about 15, so the
        // destination cells do not fold over.
        BuildFrameMesh(0.5);
        mapSpans.clear();
        WarpAll(meshSet.frameMesh, meshSet.mesh2, RecordWithMap);
        const std::vector<int> owner = LastWriters(w, h);
        warpSource = 0;
        // Must use the same meshes as the recording pass: only then does owner name the map that
        // really produced each remaining pixel.
        WarpAll(meshSet.frameMesh, meshSet.mesh2, WriteRgbSpan);
        const std::vector<Bgr> got = ReadSlot(SlotWarpedLeft);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const size_t p = static_cast<size_t>(y) * w + x;
                // Has to hold before the lookup below, where -1 would become a huge index.
                ASSERT_GE(owner[p], 0) << "pixel (" << x << ", " << y << ") is not covered";
                const AffineMap& m = mapSpans[static_cast<size_t>(owner[p])].map;
                const uint32_t code = got[p].b | got[p].g << 8 | got[p].r << 16;
                const int u = static_cast<int>(code & ((1u << uBits) - 1));
                const int v = static_cast<int>(code >> uBits);
                const int eu = ExactPixel(m.ux, m.uy, m.uc, x, y, w);
                const int ev = ExactPixel(m.vx, m.vy, m.vc, x, y, h);
                if (std::abs(u - eu) > 1 || std::abs(v - ev) > 1)
                    FAIL() << "pixel (" << x << ", " << y << ") reads (" << u << ", " << v
                           << "), the map says (" << eu << ", " << ev << ")";
            }

        // The index writer samples by the same rule: one pass for the low byte of each
        // coordinate (an error of one pixel is one step modulo 256).
        for (int axis = 0; axis < 2; ++axis) {
            std::vector<uint8_t> row(static_cast<size_t>(w));
            for (int y = 0; y < h; ++y) {
                // One byte cannot hold a whole column number here, so the picture carries the low
                // byte of x in the first pass and of y in the second.
                for (int x = 0; x < w; ++x) row[x] = static_cast<uint8_t>(axis == 0 ? x : y);
                WriteIndexRow(row.data(), y, 1);
            }
            WarpAll(meshSet.frameMesh, meshSet.mesh2, WriteIndexSpan);
            for (int y = 0; y < h; ++y) {
                ReadIndexRow(row.data(), y, 2);
                for (int x = 0; x < w; ++x) {
                    const AffineMap& m =
                        mapSpans[static_cast<size_t>(owner[size_t(y) * w + x])].map;
                    const int e = axis == 0 ? ExactPixel(m.ux, m.uy, m.uc, x, y, w)
                                            : ExactPixel(m.vx, m.vy, m.vc, x, y, h);
                    // The difference is taken modulo 256 and read as signed, so a wrap does not
                    // look like a large error. Reading column 256, stored as 0, where 255 was
                    // expected gives 1.
                    const int off = static_cast<int8_t>(static_cast<uint8_t>(row[x] - e));
                    if (std::abs(off) > 1)
                        FAIL() << "index pixel (" << x << ", " << y << ") is " << off
                               << " off on axis " << axis;
                }
            }
        }
    }
}

// Every span of a bent mesh, worked out pixel by pixel from the map it was given, with the
// sampling rules written out plainly: the warp must give exactly these pictures.
TEST(MeshWarp, BentMeshInBothSamplingModesMatchesPlainPerPixelSampling) {
    const int w = 233, h = 151;
    for (int resample = 0; resample <= 1; ++resample) {
        FreshStore(w, h);
        settings.resample = static_cast<int16_t>(resample);
        FillSlot(SlotRight, [](int x, int y) {
            return Bgr{uint8_t(x * 3 + y), uint8_t(y * 5), uint8_t(x ^ y)};
        });
        // Four rows of five points, so point r * 5 + c; the moves below list an index, a shift in
        // x and a shift in y for the six interior points.
        SetMeshGrid(meshSet.mesh1, 4, 5);
        meshSet.mesh2 = meshSet.mesh1;
        const int16_t moves[][3] = {{6, 13, -9},   {7, -11, 8},  {8, 9, 12},
                                    {11, -14, -7}, {12, 10, 10}, {13, 7, -12}};
        for (const auto& m : moves) {
            meshSet.mesh2.points[m[0]].x =
                static_cast<int16_t>(meshSet.mesh2.points[m[0]].x + m[1]);
            meshSet.mesh2.points[m[0]].y =
                static_cast<int16_t>(meshSet.mesh2.points[m[0]].y + m[2]);
        }
        meshSet.mesh2.points[19] = {static_cast<int16_t>(w + 40),
                                    static_cast<int16_t>(h + 30)};  // reads past the corner
        BuildFrameMesh(0.7);
        const std::vector<Bgr> src = ReadSlot(SlotRight);
        mapSpans.clear();
        WarpAll(meshSet.frameMesh, meshSet.mesh2, RecordWithMap);
        std::vector<Bgr> expected(w * h);
        // Clamps each coordinate on its own, so a position beyond one border still follows the
        // picture along the other.
        auto at = [&](int u, int v) {
            return src[std::clamp(v, 0, h - 1) * w + std::clamp(u, 0, w - 1)];
        };
        // Goes through the spans in warp order and overwrites, so that pixels shared by two
        // triangles end up with the later one's sample, as in the warp.
        for (const MapSpan& s : mapSpans) {
            if (s.y < 0 || s.y >= h) continue;
            const AffineMap& m = s.map;
            for (int x = s.xl; x < std::min(s.xr, w); ++x) {  // a corner pulled past the image
                Bgr p;
                if (resample == 0) {
                    // 16.16 fixed point: the slope and the row term each rounded once.
                    const long long du = std::llround(double(m.ux) * 65536);
                    const long long dv = std::llround(double(m.vx) * 65536);
                    // The row term already includes the constant, so it is rounded once for the
                    // whole span and not for each pixel.
                    const long long ru = std::llround((double(m.uy) * s.y + m.uc) * 65536);
                    const long long rv = std::llround((double(m.vy) * s.y + m.vc) * 65536);
                    // The shift rounds down. With a slope of 0.5 and no row term, column 3 gives 3
                    // * 32768 = 98304, which becomes 1; a slightly negative position becomes -1
                    // and is then clamped to 0.
                    p = at(int((x * du + ru) >> 16), int((x * dv + rv) >> 16));
                } else {
                    // Outside the image a position takes its mirror across the pixel centre.
                    const float l = x == 0 ? 0.25f : -0.25f, t = s.y == 0 ? 0.25f : -0.25f;
                    // At x = 0 all four columns are 0.25; at x = 5 they alternate between 4.75 and
                    // 5.25.
                    const float px[4] = {x + l, x + 0.25f, x + l, x + 0.25f};
                    const float py[4] = {s.y + t, s.y + t, s.y + 0.25f, s.y + 0.25f};
                    int sum[3] = {0, 0, 0};
                    for (int k = 0; k < 4; ++k) {
                        // Stays in single precision on purpose of the exact comparison: a position
                        // close to a whole number could truncate to the neighbouring pixel if it
                        // were evaluated more finely.
                        Bgr q = at(int(m.ux * px[k] + m.uy * py[k] + m.uc),
                                   int(m.vx * px[k] + m.vy * py[k] + m.vc));
                        sum[0] += q.b, sum[1] += q.g, sum[2] += q.r;
                    }
                    p = {uint8_t(sum[0] / 4), uint8_t(sum[1] / 4), uint8_t(sum[2] / 4)};
                }
                expected[s.y * w + x] = p;
            }
        }
        warpSource = 1;
        // Through the read window, and straight from the pages as a frame run reads them.
        FillSlot(SlotWarpedRight, [](int, int) { return Bgr{}; });
        WarpAll(meshSet.frameMesh, meshSet.mesh2, WriteRgbSpan);
        const std::vector<Bgr> viaWindow = ReadSlot(SlotWarpedRight);
        std::vector<Bgr> viaPages(w * h);
        const StorePages pages;
        std::vector<uint8_t> span(3 * kMaxSpanPixels + 1);
        // Samples the recorded spans again in their original order, so overlaps resolve as they do
        // in the window pass.
        for (const MapSpan& m : mapSpans) {
            int xl = m.xl, xr = m.xr;
            // Clipping works on copies of the ends and skips a span with nothing inside the image.
            // The map needs no change, since it is evaluated at absolute columns starting from the
            // clipped xl.
            if (!ClipSpan(xl, xr, m.y)) continue;
            SampleSpanFromPages(pages, {settings.workWidth, settings.workHeight, resample != 0}, xl,
                                xr - xl, m.y, m.map, SlotRight, span.data());
            // The sampled bytes begin at the clipped left end, so pixel x is found at 3 * (x -
            // xl).
            for (int x = xl; x < xr; ++x)
                viaPages[m.y * w + x] = {span[3 * (x - xl)], span[3 * (x - xl) + 1],
                                         span[3 * (x - xl) + 2]};
        }
        // The cast gives both pointers the same const type, which the braced list needs. Comparing
        // addresses then tells which of the two read paths a failure belongs to.
        for (const std::vector<Bgr>* got :
             {&viaWindow, static_cast<const std::vector<Bgr>*>(&viaPages)}) {
            for (int p = 0; p < w * h; ++p)
                ASSERT_EQ((*got)[p], expected[p]) << (resample ? "four-sample" : "nearest")
                                                  << (got == &viaPages ? " from pages" : "")
                                                  << " pixel (" << p % w << ", " << p / w << ")";
        }
    }
}
