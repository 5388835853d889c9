// Puts a moved mesh 2 under the rules every mesh keeps: corners stay, border points slide along
// their border, no point passes a neighbour in its row or column, and no cell folds.
#pragma once

#include <vector>

#include "match/thin_plate_spline.h"
#include "mesh/mesh_model.h"

struct RuledMesh {
    Mesh mesh;
    int heldPoints = 0;   // points left short of their wanted place to keep a cell from folding
    int foldedCells = 0;  // cells still folded: only when `from` itself breaks the rules
};

// Every point of `from` as a plane point, row by row.
std::vector<PlanePoint> MeshPositions(const Mesh& from);

// `wanted` holds a place for each point of `from` (a mesh under the rules, usually mesh 2 before
// the move), row by row. Fixed coordinates keep their value in `from`; along each row the x and
// along each column the y are made non-decreasing with the least squared change (equal values
// allowed, as a drag allows), and rounded to pixels. A point of a folded cell is then pulled back
// toward its place in `from`, halving its move until no cell folds.
RuledMesh PutUnderMeshRules(const Mesh& from, const std::vector<PlanePoint>& wanted);

// A new mesh 2 at `wanted`, ruled from mesh 2 as it is; from mesh 1 when mesh 2 is folded itself,
// since a folded mesh cannot anchor the fold repair and mesh 1 can.
RuledMesh RuleNewMesh2(const Mesh& mesh1, const Mesh& mesh2, const std::vector<PlanePoint>& wanted);
