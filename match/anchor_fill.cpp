/*
 * Turns the points placed by hand into a complete mesh 2. The placed points become pairs of mesh 1
 * and mesh 2 positions, a thin-plate spline is fitted through the pairs, and the mesh rules have
 * the last word on the positions wanted. Too few pairs or a failed fit return early with a reason
 * and without a mesh.
 */
#include "match/anchor_fill.h"

#include <vector>

#include "match/mesh_rules.h"
#include "match/thin_plate_spline.h"

AnchorFill FillFromAnchors(const Mesh& mesh1, const Mesh& mesh2, const PlacedPoints& placed) {
    AnchorFill result;
    const int n = mesh1.rows * mesh1.cols;
    std::vector<PointPair> pairs;
    for (int k = 0; k < n; ++k) {
        if (placed.mesh2[k] == 0) continue;
        pairs.push_back({{double(mesh1.points[k].x), double(mesh1.points[k].y)},
                         {double(mesh2.points[k].x), double(mesh2.points[k].y)}});
    }
    result.anchors = static_cast<int>(pairs.size());
    if (result.anchors < kMinSplinePairs) {
        result.reason = "Fill needs at least three points of mesh 2 placed by hand (" +
                        std::to_string(result.anchors) +
                        " placed): drag them onto the features "
                        "that match mesh 1's.";
        return result;
    }
    ThinPlateSpline spline;
    const SplineFit fit = FitThinPlateSpline(pairs, spline);
    if (fit != SplineFit::Ok) {
        result.reason =
            std::string("Fill cannot use the placed points: ") + SplineFitReason(fit) + ".";
        return result;
    }
    std::vector<PlanePoint> wanted(n);
    // A placed point is wanted exactly where it stands in mesh 2. Any other is mapped from its
    // mesh 1 position, so its old place in mesh 2 does not count here.
    for (int k = 0; k < n; ++k) {
        if (placed.mesh2[k] != 0)
            wanted[k] = {double(mesh2.points[k].x), double(mesh2.points[k].y)};
        else
            wanted[k] =
                MapThinPlate(spline, {double(mesh1.points[k].x), double(mesh1.points[k].y)});
    }
    const RuledMesh ruled = RuleNewMesh2(mesh1, mesh2, wanted);
    result.filled = true;
    result.mesh2 = ruled.mesh;
    result.heldPoints = ruled.heldPoints;
    return result;
}
