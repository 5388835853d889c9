/*
 * Tests how a new column or row is placed in both meshes, how it bends with a nearby line, and how
 * it is taken back. Start fills the global mesh set and empties the line history; an insertion
 * then changes both meshes and pushes one history entry, which RemoveLastLine uses to undo it.
 * Expected coordinates are worked out by hand, including the clamps that keep a new point between
 * its neighbours.
 */
#include <gtest/gtest.h>

#include <vector>

#include "mesh/line_insertion.h"
#include "mesh/mesh_model.h"

namespace {

using Points = std::vector<std::vector<std::pair<int, int>>>;  // rows of (x, y)

// Takes the column count from the first row, so there must be at least one row and all rows must
// be equally long.
void SetMesh(Mesh& m, const Points& rows) {
    m.rows = static_cast<int16_t>(rows.size());
    m.cols = static_cast<int16_t>(rows[0].size());
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            m.points[r * m.cols + c] = {static_cast<int16_t>(rows[r][c].first),
                                        static_cast<int16_t>(rows[r][c].second)};
}

// Reads only rows x cols points, so leftovers in the rest of the array do not affect a comparison.
Points Get(const Mesh& m) {
    Points rows(m.rows);
    for (int r = 0; r < m.rows; ++r)
        for (int c = 0; c < m.cols; ++c)
            rows[r].push_back({m.points[r * m.cols + c].x, m.points[r * m.cols + c].y});
    return rows;
}

void Start(const Points& first, const Points& second) {
    meshSet = MeshSet{};
    SetMesh(meshSet.mesh1, first);
    SetMesh(meshSet.mesh2, second);
    ClearHistory();
}

const Points kCorners = {{{0, 0}, {320, 0}}, {{0, 200}, {320, 200}}};

}  // namespace

TEST(LineInsertion, StraightLinesIntoTheDefaultMeshAndBack) {
    Start(kCorners, kCorners);
    ASSERT_TRUE(InsertColumn(100, 1));
    const Points column = {{{0, 0}, {100, 0}, {320, 0}}, {{0, 200}, {100, 200}, {320, 200}}};
    EXPECT_EQ(Get(meshSet.mesh1), column);
    EXPECT_EQ(Get(meshSet.mesh2), column);
    ASSERT_EQ(meshSet.history.top, 0);
    // Kind 1 stands for a column and kind 0 for a row; the index is the position the new line has
    // in the mesh, here 1, between the two borders.
    EXPECT_EQ(meshSet.history.kind[0], 1);
    EXPECT_EQ(meshSet.history.index[0], 1);

    ASSERT_TRUE(InsertRow(50, 2));
    const Points both = {{{0, 0}, {100, 0}, {320, 0}},
                         {{0, 50}, {100, 50}, {320, 50}},
                         {{0, 200}, {100, 200}, {320, 200}}};
    EXPECT_EQ(Get(meshSet.mesh1), both);
    EXPECT_EQ(meshSet.history.kind[1], 0);
    EXPECT_EQ(meshSet.history.index[1], 1);

    // The latest entry goes first, so the row disappears and the column stays until the second
    // call.
    RemoveLastLine();
    EXPECT_EQ(Get(meshSet.mesh1), column);
    RemoveLastLine();
    EXPECT_EQ(Get(meshSet.mesh1), kCorners);
    EXPECT_EQ(Get(meshSet.mesh2), kCorners);
    EXPECT_EQ(meshSet.history.top, -1);
    RemoveLastLine();
    EXPECT_EQ(Get(meshSet.mesh1), kCorners) << "an empty history changes nothing";
}

TEST(LineInsertion, NewLinesCopyTheNearerLinesBends) {
    // The bend is how far the nearer column strays from its top x. At 110 that column is 10 away:
    // 110 + 30 x 0.9 = 137. At 250 it is 150 away, the factor is 1 - 1.5 = -0.5, and 250 - 60 x
    // 0.5 = 220.
    const struct {
        const char* name;
        Points mesh;
        int a;
        std::pair<int, int> top, bottom;
    } cases[] = {
        {"weakened by 1% per pixel",
         {{{0, 0}, {100, 0}, {320, 0}}, {{0, 200}, {130, 200}, {320, 200}}},
         110,
         {110, 0},
         {137, 200}},
        {"turned the other way beyond 100 pixels",
         {{{0, 0}, {100, 0}, {640, 0}}, {{0, 200}, {160, 200}, {640, 200}}},
         250,
         {250, 0},
         {220, 200}},
    };
    for (const auto& c : cases) {
        Start(c.mesh, c.mesh);
        ASSERT_TRUE(InsertColumn(c.a, 1)) << c.name;
        for (const Mesh* m : {&meshSet.mesh1, &meshSet.mesh2}) {
            Points p = Get(*m);
            ASSERT_EQ(p[0].size(), 4u) << c.name;
            EXPECT_EQ(p[0][2], c.top) << c.name;
            EXPECT_EQ(p[1][2], c.bottom) << c.name;
        }
    }
}

TEST(LineInsertion, EachMeshUsesItsOwnLinesAndTheIndexOfTheFirst) {
    // The second mesh's middle column bends; the index comes from mesh1's reference row.
    Start({{{0, 0}, {100, 0}, {320, 0}}, {{0, 200}, {100, 200}, {320, 200}}},
          {{{0, 0}, {200, 0}, {320, 0}}, {{0, 200}, {220, 200}, {320, 200}}});
    ASSERT_TRUE(InsertColumn(150, 1));
    // In mesh1, 150 lies between 100 and 320, so the new column is number 2 in both meshes,
    // although in mesh2 it would fall left of the column at 200.
    EXPECT_EQ(meshSet.history.index[0], 2);
    Points second = Get(meshSet.mesh2);
    // Gap between 200 and 320 in mesh2: dR = 170, dL = 50 -> model column 1, D = 50, f = 0.5;
    // the point is pulled right of its left neighbour by the lower clamp.
    EXPECT_EQ(second[0][2], std::make_pair(202, 0));
    // The bend gives 150 + 20 x 0.5 = 160, left of the neighbour at 220, so the point is set 2 to
    // its right.
    EXPECT_EQ(second[1][2], std::make_pair(222, 200));
}

TEST(LineInsertion, NewPointsStayBetweenTheirNeighbours) {
    // Row 1 holds the new point's neighbours. The line goes in at x 190 of the top row; its
    // model is the right neighbour's column (10 pixels away, f = 0.9), so row 1's point starts
    // at 190 + trunc((right - 200) x 0.9) before the clamps.
    struct Case {
        const char* name;
        // Before clamping, right = 230 gives 190 + 27 = 217, which fits. right = 50 gives 55, past
        // 50, so 48. right = 240 gives 226, before 230, so 232. With neighbours 1 apart a margin
        // of 2 would overshoot the other one, so the middle is taken and truncated: 230.5 becomes
        // 230.
        int left, right;  // row 1's neighbours of the new point
        int x;            // where it lands
    } cases[] = {
        {"between them: kept", 150, 230, 217},
        {"past the right one: 2 to its near side", 10, 50, 48},
        {"before the left one: 2 to its near side", 230, 240, 232},
        {"before both, 4 apart", 228, 232, 230},
        {"before both, 1 apart: half-way", 230, 231, 230},
        {"past both, 1 apart: half-way", 0, 1, 0},
        {"on one spot", 170, 170, 170},
    };
    for (const Case& c : cases) {
        Points mesh = {{{0, 0}, {100, 0}, {200, 0}, {320, 0}},
                       {{0, 100}, {c.left, 100}, {c.right, 100}, {320, 100}},
                       {{0, 200}, {100, 200}, {200, 200}, {320, 200}}};
        Start(mesh, mesh);
        ASSERT_TRUE(InsertColumn(190, 1)) << c.name;
        Points p = Get(meshSet.mesh1);
        EXPECT_EQ(p[0][2], std::make_pair(190, 0)) << c.name;
        EXPECT_EQ(p[1][2], std::make_pair(c.x, 100)) << c.name;
        // Holds for each case whatever the exact value: equal to a neighbour is allowed, beyond it
        // is not.
        EXPECT_GE(p[1][2].first, c.left) << c.name;
        EXPECT_LE(p[1][2].first, c.right) << c.name;
    }
}

TEST(LineInsertion, NeighboursOnOneSpotKeepTheNewPointOnThem) {
    Start({{{0, 0}, {100, 0}, {200, 0}, {320, 0}}, {{0, 200}, {150, 180}, {150, 190}, {320, 200}}},
          {{{0, 0}, {100, 0}, {200, 0}, {320, 0}}, {{0, 200}, {150, 180}, {150, 190}, {320, 200}}});
    ASSERT_TRUE(InsertColumn(150, 1));
    // Row 1's neighbours share x = 150 but have different y, so there is no width from which to
    // work out a y in between; the left neighbour's 180 is expected.
    Points p = Get(meshSet.mesh1);
    EXPECT_EQ(p[1][2].second, 180);
}

TEST(LineInsertion, RefusedInsertionsChangeNothing) {
    // Covers both reasons for refusal: a position on or outside the border, and a mesh already
    // full. 2 x 1250 and 50 x 50 are both 2500 points, so even the smallest extra line is too
    // much.
    struct Case {
        const char* name;
        int rows, cols;
        bool column;
        int a;
    } cases[] = {
        {"column on the left border", 2, 2, true, 0},
        {"column on the right border", 2, 2, true, 320},
        {"row above the top border", 2, 2, false, -5},
        {"row on the bottom border", 2, 2, false, 200},
        {"column past 2500 points", 2, 1250, true, 1},
        {"row past 2500 points", 50, 50, false, 2},
    };
    for (const auto& c : cases) {
        Points mesh(c.rows);
        for (int r = 0; r < c.rows; ++r)
            for (int col = 0; col < c.cols; ++col)
                mesh[r].push_back({c.cols == 2 ? col * 320 : col * 320 / (c.cols - 1),
                                   c.rows == 2 ? r * 200 : r * 200 / (c.rows - 1)});
        Start(mesh, mesh);
        bool inserted = c.column ? InsertColumn(c.a, 1) : InsertRow(c.a, 1);
        EXPECT_FALSE(inserted) << c.name;
        EXPECT_EQ(Get(meshSet.mesh1), mesh) << c.name;
        // A history entry without its line would make a later RemoveLastLine remove a line that
        // was never inserted.
        EXPECT_EQ(meshSet.history.top, -1) << c.name;
    }
    // 2 x 1249 = 2498 points, and one more column adds 2, which reaches the limit without passing
    // it.
    Points wide(2);
    for (int r = 0; r < 2; ++r)
        for (int col = 0; col < 1249; ++col) wide[r].push_back({col * 320 / 1248, r * 200});
    Start(wide, wide);
    EXPECT_TRUE(InsertColumn(1, 1)) << "exactly 2500 points fit";
}

TEST(LineInsertion, HistoryEntriesThatNoLongerFitAreDropped) {
    Start(kCorners, kCorners);
    // Names column 5 in a mesh with two columns. Removing it must drop the entry without touching
    // any point.
    PushLine(1, 5);
    RemoveLastLine();
    EXPECT_EQ(Get(meshSet.mesh1), kCorners);
    EXPECT_EQ(meshSet.history.top, -1);
}
