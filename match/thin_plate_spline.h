// A smooth map of the plane fitted through point pairs: a thin-plate spline, an affine part plus
// radial terms r^2 log r around each source point. The affine part is solved with the radial
// weights held orthogonal to it, so pairs related by an affine map give exactly that map.
#pragma once

#include <vector>

struct PlanePoint {
    double x = 0;
    double y = 0;
};

struct PointPair {
    PlanePoint from;
    PlanePoint to;
};

enum class SplineFit {
    Ok,
    TooFewPairs,  // fewer than three distinct source points
    Degenerate,   // the source points lie on one line, or one source point has two targets
};

struct ThinPlateSpline {
    // Coordinates are solved about the sources' centre at their mean spread, for conditioning.
    PlanePoint centre;
    double scale = 1;
    std::vector<PlanePoint> sources;               // normalised
    std::vector<PlanePoint> weights;               // radial weight of each source, for x and y
    double affine[2][3] = {{0, 0, 0}, {0, 0, 0}};  // to = affine x (1, u, v) + radial terms
};

constexpr int kMinSplinePairs = 3;

// Fits `spline` through `pairs` (pairs repeated exactly count once). With smoothing > 0 the map
// no longer passes through every pair but bends less (a regularised fit, for noisy pairs).
SplineFit FitThinPlateSpline(const std::vector<PointPair>& pairs, ThinPlateSpline& spline,
                             double smoothing = 0);
PlanePoint MapThinPlate(const ThinPlateSpline& spline, PlanePoint p);
// A line for a message box: what is wrong with the pairs.
const char* SplineFitReason(SplineFit fit);
