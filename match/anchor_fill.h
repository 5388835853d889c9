// Mesh 2 filled from the points the user placed by hand: every other point moves as a
// thin-plate spline through the anchors' moves from mesh 1 carries it, then the mesh's rules.
// Anchors related to mesh 1 by an affine map give every point that map.
#pragma once

#include <string>

#include "mesh/mesh_model.h"

struct AnchorFill {
    bool filled = false;  // false: nothing to change; `reason` says why
    std::string reason;
    int anchors = 0;  // the placed points used
    Mesh mesh2;       // the filled mesh 2, when filled
    int heldPoints = 0;
};

// The anchors are the points of mesh 2 marked in `placed`. A mesh 2 that folds is first put
// back on mesh 1's layout, whose cells do not fold.
AnchorFill FillFromAnchors(const Mesh& mesh1, const Mesh& mesh2, const PlacedPoints& placed);
