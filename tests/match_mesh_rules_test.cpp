/*
 * Checks that PutUnderMeshRules turns any of several wild requests into a mesh that keeps its
 * borders, its row and column order and its cells unfolded. Each test starts from an uneven mesh,
 * builds the wanted positions with Moved, and passes the result to checks that recompute the rules
 * from the points. FoldsOf counts folds separately, so the foldedCells that the code reports is
 * not taken on its word. The remaining tests cover the other side: good requests stay as they are,
 * repairs stay local, and a fold already in the input is reported.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "match/mesh_rules.h"

namespace {

// A 6 x 5 mesh on 640 x 480 with uneven lines, so a row or column swapped or mirrored shows.
Mesh UnevenMesh() {
    // Odd rows shift their inner columns by 7, and inner rows shift by 0, 5 or 10 depending on the
    // column. Point (3, 1) is thus (97, 265) rather than (90, 260), while border points stay on
    // their border.
    const int16_t xs[5] = {0, 90, 250, 430, 640};
    const int16_t ys[6] = {0, 60, 170, 260, 400, 480};
    Mesh m;
    m.rows = 6;
    m.cols = 5;
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 5; ++c)
            m.points[r * 5 + c] = {static_cast<int16_t>(xs[c] + (r % 2) * 7 * (c > 0 && c < 4)),
                                   static_cast<int16_t>(ys[r] + (c % 3) * 5 * (r > 0 && r < 5))};
    return m;
}

const MeshPoint& At(const Mesh& m, int r, int c) {
    return m.points[r * m.cols + c];
}

// The warp's two triangles of each cell, by the signed area of their corners; zero is no fold.
int FoldsOf(const Mesh& m) {
    // With y pointing down, an unfolded cell gives a negative value for top left, bottom left,
    // bottom right and a positive one for top left, top right, bottom right. That is why the two
    // tests below look for opposite signs. A cell counts once even if both its triangles flip.
    auto cross = [](MeshPoint a, MeshPoint b, MeshPoint c) {
        return double(b.x - a.x) * (c.y - a.y) - double(b.y - a.y) * (c.x - a.x);
    };
    int folds = 0;
    for (int i = 0; i + 1 < m.rows; ++i)
        for (int j = 0; j + 1 < m.cols; ++j)
            if (cross(At(m, i, j), At(m, i + 1, j), At(m, i + 1, j + 1)) > 0 ||
                cross(At(m, i, j), At(m, i, j + 1), At(m, i + 1, j + 1)) < 0)
                ++folds;
    return folds;
}

// Everything the rules promise, whatever was wanted.
void ExpectUnderTheRules(const Mesh& from, const RuledMesh& got, const std::string& name) {
    const Mesh& m = got.mesh;
    // A failed ASSERT leaves only this helper; the calling test goes on. It must come first, since
    // the loops below index both meshes by the same rows and columns.
    ASSERT_EQ(m.rows, from.rows) << name;
    ASSERT_EQ(m.cols, from.cols) << name;
    for (int r = 0; r < m.rows; ++r) {
        EXPECT_EQ(At(m, r, 0).x, At(from, r, 0).x) << name << " left border, row " << r;
        EXPECT_EQ(At(m, r, m.cols - 1).x, At(from, r, m.cols - 1).x) << name << " right, row " << r;
        // Neighbours may share a coordinate but not pass each other, so a request that crushes
        // points together can still be met.
        for (int c = 1; c < m.cols; ++c)
            EXPECT_LE(At(m, r, c - 1).x, At(m, r, c).x) << name << " passes in row " << r;
    }
    for (int c = 0; c < m.cols; ++c) {
        EXPECT_EQ(At(m, 0, c).y, At(from, 0, c).y) << name << " top border, column " << c;
        EXPECT_EQ(At(m, m.rows - 1, c).y, At(from, m.rows - 1, c).y) << name << " bottom, " << c;
        for (int r = 1; r < m.rows; ++r)
            EXPECT_LE(At(m, r - 1, c).y, At(m, r, c).y) << name << " passes in column " << c;
    }
    EXPECT_EQ(FoldsOf(m), 0) << name;
    EXPECT_EQ(got.foldedCells, 0) << name;
}

// Hands f each point's row, column and original position, in row order. The results are neither
// rounded nor clamped, so a request may be as unreasonable as the test wants.
std::vector<PlanePoint> Moved(const Mesh& from,
                              const std::function<PlanePoint(int, int, PlanePoint)>& f) {
    std::vector<PlanePoint> wanted = MeshPositions(from);
    for (int r = 0; r < from.rows; ++r)
        for (int c = 0; c < from.cols; ++c)
            wanted[r * from.cols + c] = f(r, c, wanted[r * from.cols + c]);
    return wanted;
}

TEST(MeshRules, AnyWantedPlacesEndUnderTheRules) {
    const Mesh from = UnevenMesh();
    uint32_t seed = 12345;
    // Gives values from -amplitude up to just below +amplitude. The seed carries over between
    // calls, and braces evaluate left to right, so each point gets the same x and y noise in every
    // run.
    auto noise = [&seed](double amplitude) {
        seed = seed * 1664525u + 1013904223u;
        return amplitude * ((seed >> 8) / double(1 << 24) * 2 - 1);
    };
    const struct {
        const char* name;
        std::function<PlanePoint(int, int, PlanePoint)> move;
    } cases[] = {
        {"thrown about",
         [&](int, int, PlanePoint p) {
             return PlanePoint{p.x + noise(300), p.y + noise(300)};
         }},
        {"mirrored",
         [](int, int, PlanePoint p) {
             return PlanePoint{640 - p.x, 480 - p.y};
         }},
        {"outside the picture",
         [](int, int, PlanePoint p) {
             // x runs from -700 to 1220, past both sides, and y from -50 down to -530, above the
             // picture and in reversed order.
             return PlanePoint{p.x * 3 - 700, -p.y - 50};
         }},
        {"all on one spot",
         [](int, int, PlanePoint) {
             return PlanePoint{321.4, 99.6};
         }},
        {"a point across its cell's diagonal",
         [](int r, int c, PlanePoint p) {
             // Rows and columns stay in order here, yet the cell above-right folds. Its diagonal
             // runs from (90, 175) to (257, 270), and the cross product for the lower triangle is
             // 150 * 95 - 5 * 167 = 13415, above zero. Checking order alone would miss it.
             return r == 3 && c == 1 ? PlanePoint{240, 180} : p;
         }},
        {"a row swapped with the next",
         [&from](int r, int c, PlanePoint p) {
             if (r == 2 || r == 3) {
                 // 5 - r turns row 2 into 3 and row 3 into 2.
                 const MeshPoint q = At(from, 5 - r, c);
                 return PlanePoint{double(q.x), double(q.y)};
             }
             return p;
         }},
    };
    for (const auto& c : cases) {
        const RuledMesh got = PutUnderMeshRules(from, Moved(from, c.move));
        ExpectUnderTheRules(from, got, c.name);
    }
}

TEST(MeshRules, AMoveThatKeepsTheRulesIsKeptToThePixel) {
    const Mesh from = UnevenMesh();
    // A smooth field well inside every cell: only rounding and the fixed border coordinates
    // change what was wanted.
    const auto wanted = Moved(from, [](int, int, PlanePoint p) {
        return PlanePoint{p.x + 6.4 * std::sin(p.y / 90.0), p.y - 4.6 * std::cos(p.x / 120.0)};
    });
    const RuledMesh got = PutUnderMeshRules(from, wanted);
    ExpectUnderTheRules(from, got, "smooth");
    // The field also asks border points to leave their border, such as y = -4.6 at the top left
    // corner. Putting such a coordinate back does not count as holding the point.
    EXPECT_EQ(got.heldPoints, 0);
    for (int r = 0; r < from.rows; ++r) {
        for (int c = 0; c < from.cols; ++c) {
            const PlanePoint w = wanted[r * from.cols + c];
            // A corner has both coordinates fixed; any other border point has one fixed and one
            // that follows the request.
            const bool fixedX = c == 0 || c == from.cols - 1, fixedY = r == 0 || r == from.rows - 1;
            EXPECT_EQ(At(got.mesh, r, c).x, fixedX ? At(from, r, c).x : std::lround(w.x))
                << r << "," << c;
            EXPECT_EQ(At(got.mesh, r, c).y, fixedY ? At(from, r, c).y : std::lround(w.y))
                << r << "," << c;
        }
    }
}

TEST(MeshRules, AFoldIsRepairedNearItAndNowhereElse) {
    const Mesh from = UnevenMesh();
    // Point (3, 1) pulled over the diagonal of the cell above-right of it; the rest moves a little.
    const auto wanted = Moved(from, [](int r, int c, PlanePoint p) {
        if (r == 3 && c == 1) return PlanePoint{240, 180};
        return PlanePoint{p.x + 2, p.y + 1};
    });
    const RuledMesh got = PutUnderMeshRules(from, wanted);
    ExpectUnderTheRules(from, got, "fold");
    // Point (3, 1) is a corner of four cells, which together have 3 x 3 = 9 corners; that is the
    // upper limit below.
    EXPECT_GE(got.heldPoints, 1);
    EXPECT_LE(got.heldPoints, 9) << "only the corners of the cells that folded give way";
    // The folding point moved toward where it was wanted, but not all the way.
    const MeshPoint p = At(got.mesh, 3, 1);
    // The point starts at x = 97 and was wanted at 240, so both putting it back fully and granting
    // the whole move would fail here.
    EXPECT_GT(p.x, At(from, 3, 1).x);
    EXPECT_LT(p.x, 240);
    // Far from the fold the small move is kept.
    EXPECT_EQ(At(got.mesh, 1, 3).x, At(from, 1, 3).x + 2);
    EXPECT_EQ(At(got.mesh, 4, 3).y, At(from, 4, 3).y + 1);
}

TEST(MeshRules, AMeshThatAlreadyFoldsIsReportedNotHidden) {
    Mesh from = UnevenMesh();
    from.points[3 * 5 + 1] = {240, 180};  // folded before anything is asked
    ASSERT_GT(FoldsOf(from), 0);
    // The wanted places are the mesh's own, so the fold comes from the input and not from a move.
    // ExpectUnderTheRules does not fit here because it demands zero folds.
    const RuledMesh got = PutUnderMeshRules(from, MeshPositions(from));
    EXPECT_EQ(got.foldedCells, FoldsOf(got.mesh));
    EXPECT_GT(got.foldedCells, 0);
}

}  // namespace
