/*
 * Keeps a byte for each mesh2 point that tells whether it was placed by hand, and rearranges the
 * bytes when a row or column is opened or closed. Marking and testing index with the current
 * column count of mesh2, so the flags must be rearranged in step with the mesh.
 */
#include "mesh/placed_points.h"

#include <cstring>

#include "mesh/mesh_model.h"

namespace {

uint8_t* Flags() {
    return meshSet.placed.mesh2;
}

}  // namespace

void MarkPlaced(int r, int c) {
    const int index = r * meshSet.mesh2.cols + c;
    if (index >= 0 && index < kMeshCapacity) Flags()[index] = 1;
}

bool IsPlaced(int r, int c) {
    const int index = r * meshSet.mesh2.cols + c;
    return index >= 0 && index < kMeshCapacity && Flags()[index] != 0;
}

void ClearPlacedPoints() {
    std::memset(Flags(), 0, kMeshCapacity);
}

void OpenPlacedLine(int kind, int s, int rows, int cols) {
    const int newRows = rows + (kind == 0 ? 1 : 0);
    const int newCols = cols + (kind == 1 ? 1 : 0);
    if (newRows * newCols > kMeshCapacity) return;
    uint8_t old[kMeshCapacity];
    // The old and new layouts overlap in one array, so the move reads from a copy.
    std::memcpy(old, Flags(), kMeshCapacity);
    ClearPlacedPoints();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            // s is the new line's own index: opening column 1 in a 2 x 2 mesh moves the flag of
            // (0, 1) from entry 1 to 2 and that of (1, 0) from 2 to 3.
            const int nr = kind == 0 && r >= s ? r + 1 : r;
            const int nc = kind == 1 && c >= s ? c + 1 : c;
            Flags()[nr * newCols + nc] = old[r * cols + c];
        }
    }
}

void ClosePlacedLine(int kind, int k, int rows, int cols) {
    if (rows * cols > kMeshCapacity) return;
    const int newCols = cols - (kind == 1 ? 1 : 0);
    uint8_t old[kMeshCapacity];
    std::memcpy(old, Flags(), kMeshCapacity);
    ClearPlacedPoints();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            if ((kind == 0 && r == k) || (kind == 1 && c == k)) continue;
            const int nr = kind == 0 && r > k ? r - 1 : r;
            const int nc = kind == 1 && c > k ? c - 1 : c;
            Flags()[nr * newCols + nc] = old[r * cols + c];
        }
    }
}
