/*
 * Checks which cells FoldedCells reports when points of a mesh are moved across each other. A
 * regular grid is bent by a short list of moves, and the reported cells are compared with an exact
 * list, so their order counts too. The last test sends a folded mesh through the file format
 * first.
 */
#include <gtest/gtest.h>

#include <vector>

#include "mesh/fold_check.h"
#include "mesh/mesh_file_format.h"

namespace {

struct Move {
    int r = 0, c = 0;
    int16_t x = 0, y = 0;
};

// 3 x 3 points over 100 x 100: corners, border middles and the centre (1, 1) at (50, 50).
Mesh Grid(const std::vector<Move>& moves) {
    Mesh m;
    m.rows = 3;
    m.cols = 3;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.points[r * 3 + c] = {static_cast<int16_t>(50 * c), static_cast<int16_t>(50 * r)};
    // Applied after the regular grid is complete, so a later move of the same point wins.
    for (const Move& v : moves) m.points[v.r * 3 + v.c] = {v.x, v.y};
    return m;
}

}  // namespace

TEST(FoldCheck, FindsExactlyTheCellsFoldedInEitherMesh) {
    using Cells = std::vector<MeshCell>;
    // At x = 10 the diagonal of cell (1, 0) is at y = 60, so a centre at y = 90 has crossed it.
    // Points that merely meet, as with the centre on its neighbour, flatten a cell without turning
    // it over and must not be reported.
    const struct {
        const char* name;
        std::vector<Move> first, second;
        Cells folded;
    } cases[] = {
        {"regular", {}, {}, {}},
        // Below the diagonal of cell (1, 0), which runs from (0, 50) to (50, 100).
        {"centre dragged across its cell's diagonal", {{1, 1, 10, 90}}, {}, {{1, 0}}},
        {"the same in the second mesh", {}, {{1, 1, 10, 90}}, {{1, 0}}},
        {"across the other way", {}, {{1, 1, 90, 10}}, {{0, 1}}},
        {"folds in both meshes, row order", {{1, 1, 90, 10}}, {{1, 1, 10, 90}}, {{0, 1}, {1, 0}}},
        {"centre on its left neighbour", {{1, 1, 0, 50}}, {}, {}},
        {"centre on the corner it faces", {{1, 1, 0, 0}}, {}, {}},
        {"border middle slid onto a corner", {{0, 1, 100, 0}, {1, 0, 0, 100}}, {}, {}},
        {"lines leaning far but not crossing", {{0, 1, 95, 0}, {2, 1, 5, 100}}, {}, {}},
    };
    for (const auto& c : cases) {
        const Mesh first = Grid(c.first), second = Grid(c.second);
        EXPECT_EQ(FoldedCells(first, second), c.folded) << c.name;
    }
}

TEST(FoldCheck, ALoadedFileMayHoldAFold) {
    // 2 x 3 points over 100 x 100; the file's second mesh has its bottom row out of order, which
    // no drag can make but a file may hold.
    Mesh first;
    first.rows = 2;
    first.cols = 3;
    const MeshPoint regular[] = {{0, 0}, {50, 0}, {100, 0}, {0, 100}, {50, 100}, {100, 100}};
    const MeshPoint crossed[] = {{0, 0}, {50, 0}, {100, 0}, {0, 100}, {100, 100}, {50, 100}};
    // Copies only the shape at this point; the points of both meshes are filled in just below.
    Mesh second = first;
    for (int p = 0; p < 6; ++p) first.points[p] = regular[p], second.points[p] = crossed[p];
    const std::vector<uint8_t> bytes = EncodeMeshFile(100, 100, first, second);
    MeshFileContents file;
    // Decoding checks that points lie inside the size, not their order, so the crossed row is
    // accepted.
    ASSERT_EQ(DecodeMeshFile(bytes.data(), bytes.size(), file), MeshFileStatus::Ok);
    EXPECT_TRUE(FoldedCells(file.mesh1).empty());
    // The bottom row runs x = 0, 100, 50. Cell (0, 1) has its lower edge reversed, while cell (0,
    // 0) only gets wider and stays unfolded.
    EXPECT_EQ(FoldedCells(file.mesh2), (std::vector<MeshCell>{{0, 1}}));
    EXPECT_EQ(FoldedCells(file.mesh1, file.mesh2), (std::vector<MeshCell>{{0, 1}}));
}
