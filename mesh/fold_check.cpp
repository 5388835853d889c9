#include "mesh/fold_check.h"

#include <cstdint>

namespace {

// Twice the signed area of triangle a b c in image coordinates (y down).
int64_t Turn(const MeshPoint& a, const MeshPoint& b, const MeshPoint& c) {
    return static_cast<int64_t>(b.x - a.x) * (c.y - a.y) -
           static_cast<int64_t>(b.y - a.y) * (c.x - a.x);
}

// In a regular mesh the lower-left triangle (r,c) (r+1,c) (r+1,c+1) turns negative and the
// upper-right one (r,c) (r,c+1) (r+1,c+1) positive.
bool Folded(const Mesh& m, int cols, int r, int c) {
    const MeshPoint& topLeft = m.points[r * cols + c];
    const MeshPoint& topRight = m.points[r * cols + c + 1];
    const MeshPoint& bottomLeft = m.points[(r + 1) * cols + c];
    const MeshPoint& bottomRight = m.points[(r + 1) * cols + c + 1];
    return Turn(topLeft, bottomLeft, bottomRight) > 0 || Turn(topLeft, topRight, bottomRight) < 0;
}

std::vector<MeshCell> Collect(const Mesh& first, const Mesh* second) {
    std::vector<MeshCell> cells;
    const int rows = first.rows, cols = first.cols;
    if (rows < 2 || cols < 2 || rows * cols > kMeshCapacity) return cells;
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c + 1 < cols; ++c)
            if (Folded(first, cols, r, c) || (second != nullptr && Folded(*second, cols, r, c)))
                cells.push_back({r, c});
    return cells;
}

}  // namespace

std::vector<MeshCell> FoldedCells(const Mesh& mesh) {
    return Collect(mesh, nullptr);
}

std::vector<MeshCell> FoldedCells(const Mesh& first, const Mesh& second) {
    return Collect(first, &second);
}
