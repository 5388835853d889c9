/*
 * Checks that filling a mesh from a few hand-placed points, and matching meshes by a flow field,
 * give a usable second mesh. An anchor needs two things set together: its flag in PlacedPoints and
 * its position in mesh 2; FillFromAnchors takes both along with mesh 1. The tests compare the
 * result with a known affine map, look for the refusal text when the anchors cannot settle a map,
 * and look for folds when the anchors contradict each other. The last test also builds a forward
 * and a backward flow by hand and runs MatchByFlow on them from an even and a folded start.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "match/anchor_fill.h"
#include "match/flow_match.h"
#include "mesh/fold_check.h"
#include "tests/match_pairs.h"

using namespace matchtest;

namespace {

// The tables fill this by position, a to f, so the order of the fields matters. "turn and scale"
// takes (80, 60) to (76 - 3 + 30, 2 + 57 - 4) = (103, 55).
struct Affine {
    double a, b, c, d, e, f;  // (a x + b y + c, d x + e y + f)
    PlanePoint operator()(double x, double y) const {
        return {a * x + b * y + c, d * x + e * y + f};
    }
};

PlacedPoints Anchors(const Mesh& m, const std::vector<std::pair<int, int>>& points) {
    PlacedPoints placed;
    // Points are numbered row by row: {7, 2} in a mesh of 9 columns is 7 * 9 + 2 = 65. Only the
    // flag is set here; the caller puts the position into mesh 2.
    for (auto [r, c] : points) placed.mesh2[r * m.cols + c] = 1;
    return placed;
}

// Four anchors placed where an affine map takes mesh 1's points: every other point lands within
// half a pixel of its affine image (its free coordinate, for a border point; corners stay). The
// maps give whole pixels at the mesh's lines (every 80 and 60 pixels), so the anchors hold them
// exactly.
TEST(AnchorFill, FourAnchorsOfAnAffineRelationGiveThatMapEverywhere) {
    const int w = 640, h = 480;
    const struct {
        const char* name;
        Affine map;
    } maps[] = {
        {"shift", {1, 0, 9, 0, 1, -6}},
        {"scale", {0.95, 0, 16, 0, 0.95, 12}},
        {"turn and scale", {0.95, -0.05, 30, 0.025, 0.95, -4}},
        {"shear", {1, 0.05, 8, -0.025, 1, 5}},
    };
    const Mesh mesh1 = EvenMesh(9, w, h);
    // All four are inner points, free in both coordinates, and do not lie on one line, so they
    // settle an affine map.
    const PlacedPoints placed = Anchors(mesh1, {{1, 1}, {1, 7}, {7, 2}, {6, 6}});
    for (const auto& m : maps) {
        Mesh mesh2 = mesh1;
        for (int i = 0; i < 81; ++i) {
            if (placed.mesh2[i] == 0) continue;
            const PlanePoint t = m.map(mesh1.points[i].x, mesh1.points[i].y);
            // Rounding, not a plain cast: a product such as 0.95 * 80 that came out just under 76
            // would be cut to 75, and the anchor would no longer hold the map exactly.
            mesh2.points[i] = {int16_t(std::lround(t.x)), int16_t(std::lround(t.y))};
        }
        const AnchorFill fill = FillFromAnchors(mesh1, mesh2, placed);
        ASSERT_TRUE(fill.filled) << m.name << ": " << fill.reason;
        EXPECT_EQ(fill.anchors, 4);
        EXPECT_TRUE(FoldedCells(fill.mesh2).empty()) << m.name;
        for (int r = 0; r < 9; ++r) {
            for (int c = 0; c < 9; ++c) {
                const int i = r * 9 + c;
                const MeshPoint p = mesh1.points[i], got = fill.mesh2.points[i];
                const PlanePoint want = m.map(p.x, p.y);
                // Points on the left and right borders keep x and slide only in y, so under
                // "shift" (0, 60) should go to (0, 54), not (9, 54). Half a pixel is the most that
                // rounding to whole coordinates can add.
                if (c == 0 || c == 8)
                    EXPECT_EQ(got.x, p.x) << m.name << " " << r << "," << c;
                else
                    EXPECT_LE(std::abs(got.x - std::clamp(want.x, 0.0, double(w))), 0.5)
                        << m.name << " " << r << "," << c;
                if (r == 0 || r == 8)
                    EXPECT_EQ(got.y, p.y) << m.name << " " << r << "," << c;
                else
                    EXPECT_LE(std::abs(got.y - std::clamp(want.y, 0.0, double(h))), 0.5)
                        << m.name << " " << r << "," << c;
            }
        }
    }
}

TEST(AnchorFill, TooFewOrLinedUpAnchorsAreRefusedWithWhatIsNeeded) {
    const Mesh mesh = EvenMesh(6, 320, 200);
    const struct {
        const char* name;
        std::vector<std::pair<int, int>> anchors;
        const char* says;
    } cases[] = {
        {"none", {}, "at least three points of mesh 2 placed by hand (0 placed)"},
        {"two", {{1, 1}, {3, 4}}, "(2 placed)"},
        {"three on a line", {{1, 1}, {2, 2}, {4, 4}}, "lie on one line"},
    };
    for (const auto& c : cases) {
        // The same mesh serves as both, so the anchors sit at their own places and only their
        // number and arrangement can cause the refusal. The diagonal case has enough points, but
        // they span no area.
        const AnchorFill fill = FillFromAnchors(mesh, mesh, Anchors(mesh, c.anchors));
        EXPECT_FALSE(fill.filled) << c.name;
        EXPECT_NE(fill.reason.find(c.says), std::string::npos) << c.name << ": " << fill.reason;
    }
}

// Whatever the anchors or the flow ask, the mesh that comes out has no folded cell and keeps
// its corners and borders.
TEST(AnchorFill, NoFillAndNoMatchFoldsACell) {
    const int w = 320, h = 240;
    const Mesh mesh1 = EvenMesh(7, w, h);
    Mesh folded = mesh1;  // mesh 2 already folded: the fill starts from mesh 1's layout
    // Trading two diagonal neighbours inside the mesh turns cells over; the assertion after it
    // makes sure that this start really is folded.
    std::swap(folded.points[2 * 7 + 2], folded.points[3 * 7 + 3]);
    ASSERT_FALSE(FoldedCells(folded).empty());
    struct Case {
        const char* name;
        Mesh mesh2;
        std::vector<std::pair<std::pair<int, int>, MeshPoint>> anchors;
    };
    // An anchor reads {{row, column}, {x, y}}. The crossed case turns the triangle of its three
    // anchors over, so the checks ask for no folds and unmoved corners, not for anchors reached.
    const std::vector<Case> fills = {
        {"anchors crossed over",
         mesh1,
         {{{1, 1}, {250, 200}}, {{5, 5}, {30, 20}}, {{1, 5}, {200, 30}}}},
        {"anchors pulled far apart",
         mesh1,
         {{{3, 3}, {300, 10}}, {{3, 4}, {5, 230}}, {{2, 3}, {310, 230}}, {{4, 2}, {0, 0}}}},
        {"on a folded mesh 2",
         folded,
         {{{1, 1}, {60, 40}}, {{5, 5}, {270, 205}}, {{1, 5}, {265, 35}}}},
    };
    for (const Case& c : fills) {
        Mesh mesh2 = c.mesh2;
        PlacedPoints placed;
        for (const auto& [at, p] : c.anchors) {
            mesh2.points[at.first * 7 + at.second] = p;
            placed.mesh2[at.first * 7 + at.second] = 1;
        }
        const AnchorFill fill = FillFromAnchors(mesh1, mesh2, placed);
        ASSERT_TRUE(fill.filled) << c.name << ": " << fill.reason;
        EXPECT_TRUE(FoldedCells(fill.mesh2).empty()) << c.name;
        // The corners of a 7 by 7 mesh: the first row ends at 6, the last runs from 6 * 7 = 42 to
        // 48.
        for (int k : {0, 6, 42, 48})
            EXPECT_TRUE(fill.mesh2.points[k].x == mesh1.points[k].x &&
                        fill.mesh2.points[k].y == mesh1.points[k].y)
                << c.name << " corner " << k;
    }
    // A flow that swirls and one that tears: trusted everywhere, so every point asks to follow.
    GreyPicture noise{w, h, std::vector<uint8_t>(size_t(w) * h)};
    // A constant seed gives the same noise on every run. The top byte is taken because the low
    // bits of such a generator repeat after a few steps.
    uint32_t seed = 9;
    for (uint8_t& v : noise.pixels) v = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
    const struct {
        const char* name;
        PlanePoint (*move)(double x, double y);
    } flows[] = {
        {"swirl",
         [](double x, double y) {
             // The turn is 2.5 radians at the centre and fades with distance, to about 0.34 at 100
             // pixels. What is returned is the displacement, hence the subtraction of dx and dy.
             const double dx = x - 160, dy = y - 120,
                          a = 2.5 * std::exp(-(dx * dx + dy * dy) / 5000);
             return PlanePoint{dx * std::cos(a) - dy * std::sin(a) - dx,
                               dx * std::sin(a) + dy * std::cos(a) - dy};
         }},
        {"tear",
         [](double x, double) {
             // Pixels next to each other across x = 160 end up 140 pixels further apart in y.
             return PlanePoint{0, x < 160 ? -70.0 : 70.0};
         }},
    };
    for (const auto& f : flows) {
        // Two floats for each pixel, x then y, starting at zero; a backward pixel that no forward
        // target hits keeps zero.
        FlowField forward{w, h, std::vector<float>(2 * size_t(w) * h)};
        FlowField backward = forward;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const PlanePoint d = f.move(x, y);
                const size_t k = 2 * (size_t(y) * w + x);
                forward.d[k] = float(d.x);
                forward.d[k + 1] = float(d.y);
            }
        }
        // Backward: each pixel's forward target sent back (nearest), so the flows agree.
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const size_t k = 2 * (size_t(y) * w + x);
                const int tx = int(std::lround(x + forward.d[k])),
                          ty = int(std::lround(y + forward.d[k + 1]));
                // A target outside the picture has no backward pixel, and its index would miss the
                // right place in the array or leave it.
                if (tx < 0 || ty < 0 || tx >= w || ty >= h) continue;
                const size_t t = 2 * (size_t(ty) * w + tx);
                // Under "tear", (200, 50) goes to (200, 120), where the backward flow becomes (0,
                // -70). If several pixels share a target, the last one scanned stays.
                backward.d[t] = float(x - tx);
                backward.d[t + 1] = float(y - ty);
            }
        }
        for (const Mesh& start : {mesh1, folded}) {
            const FlowMatch m = MatchByFlow(noise, forward, backward, mesh1, start);
            ASSERT_TRUE(m.matched) << f.name << ": " << m.reason;
            EXPECT_TRUE(FoldedCells(m.mesh2).empty()) << f.name;
        }
    }
}

}  // namespace
