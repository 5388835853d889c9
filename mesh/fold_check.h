// Folded cells: a cell is folded when one of its two triangles (the warp's, cut along the
// top-left to bottom-right diagonal) runs the other way round than in a regular mesh, so that
// it lies over its neighbours. A triangle of zero area is not a fold: points may sit on their
// neighbours.
#pragma once

#include <vector>

#include "mesh/mesh_model.h"

struct MeshCell {
    int row = 0;  // the cell between rows row and row + 1
    int col = 0;
    bool operator==(const MeshCell&) const = default;
};

// The folded cells of `mesh`, in row order.
std::vector<MeshCell> FoldedCells(const Mesh& mesh);
// The cells folded in either mesh (both indexed with the rows and cols of `first`), in row order.
std::vector<MeshCell> FoldedCells(const Mesh& first, const Mesh& second);
