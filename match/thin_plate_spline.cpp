/*
 * Fits a smooth map through point pairs with one dense linear solve, then evaluates it point by
 * point. The fit merges repeated pairs, refuses inputs that have no unique map, normalises the
 * sources and solves x and y together as two right-hand columns. Evaluation applies the same shift
 * and scale to its argument before it uses the affine part and the weights, so it needs a spline
 * whose fit returned Ok.
 */
#include "match/thin_plate_spline.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>

namespace {

// The radial term of the biharmonic plane: r^2 log r, 0 at r = 0; taken from r^2 to spare a root.
double Radial(double dx, double dy) {
    const double r2 = dx * dx + dy * dy;
    // Since log r^2 is 2 log r, half of r2 log r2 is the wanted term: for dx = 3, dy = 4, 0.5 x 25
    // x ln 25 = 25 ln 5, about 40.2. The test keeps log(0) out, which would turn the product into
    // NaN.
    return r2 > 0 ? 0.5 * r2 * std::log(r2) : 0.0;
}

bool SamePoint(PlanePoint a, PlanePoint b, double tolerance) {
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance;
}

}  // namespace

SplineFit FitThinPlateSpline(const std::vector<PointPair>& pairs, ThinPlateSpline& spline,
                             double smoothing) {
    // Resetting first means an early refusal leaves a spline that maps every point to (0, 0), not
    // the previous fit.
    spline = ThinPlateSpline{};
    if (pairs.empty()) return SplineFit::TooFewPairs;

    // A pair given twice is one pair; one source with two targets has no map.
    double extent = 0;
    for (const PointPair& p : pairs)
        extent = std::max({extent, std::abs(p.from.x), std::abs(p.from.y)});
    // Relative to the largest source coordinate, with a floor for tiny ones: coordinates up to
    // 2000 give 2e-6. Targets are compared with this same tolerance.
    const double tolerance = 1e-9 * std::max(extent, 1.0);
    std::vector<PointPair> kept;
    for (const PointPair& p : pairs) {
        bool repeated = false;
        for (const PointPair& k : kept) {
            if (!SamePoint(k.from, p.from, tolerance)) continue;
            if (!SamePoint(k.to, p.to, tolerance)) return SplineFit::Degenerate;
            repeated = true;
            break;
        }
        if (!repeated) kept.push_back(p);
    }
    const int n = static_cast<int>(kept.size());
    if (n < kMinSplinePairs) return SplineFit::TooFewPairs;

    PlanePoint centre;
    for (const PointPair& p : kept) {
        centre.x += p.from.x / n;
        centre.y += p.from.y / n;
    }
    double sxx = 0, syy = 0, sxy = 0;
    for (const PointPair& p : kept) {
        const double dx = p.from.x - centre.x, dy = p.from.y - centre.y;
        sxx += dx * dx / n;
        syy += dy * dy / n;
        sxy += dx * dy / n;
    }
    const double scale = std::sqrt(sxx + syy);
    // The smaller spread across the principal axes, relative to the whole: 0 on a line.
    const double half = 0.5 * (sxx + syy);
    // This is the smaller eigenvalue of the 2 x 2 covariance matrix. For (0,0), (1,1), (2,2) all
    // three sums are 2/3, so it is 2/3 - 2/3 = 0 and the fit is refused.
    const double offAxis = half - std::sqrt(0.25 * (sxx - syy) * (sxx - syy) + sxy * sxy);
    if (!(scale > 0) || offAxis < 1e-10 * scale * scale) return SplineFit::Degenerate;

    spline.centre = centre;
    spline.scale = scale;
    spline.sources.resize(n);
    for (int i = 0; i < n; ++i)
        spline.sources[i] = {(kept[i].from.x - centre.x) / scale,
                             (kept[i].from.y - centre.y) / scale};

    Eigen::MatrixXd system = Eigen::MatrixXd::Zero(n + 3, n + 3);
    Eigen::MatrixXd values = Eigen::MatrixXd::Zero(n + 3, 2);
    for (int i = 0; i < n; ++i) {
        const PlanePoint si = spline.sources[i];
        for (int j = 0; j < n; ++j) {
            const PlanePoint sj = spline.sources[j];
            system(i, j) = Radial(si.x - sj.x, si.y - sj.y);
        }
        // Radial is 0 at a source itself, so the diagonal holds smoothing alone; the map then
        // misses target i by smoothing times weight i.
        system(i, i) += smoothing;
        system(i, n) = system(n, i) = 1;
        system(i, n + 1) = system(n + 1, i) = si.x;
        system(i, n + 2) = system(n + 2, i) = si.y;
        values(i, 0) = kept[i].to.x;
        values(i, 1) = kept[i].to.y;
    }
    // This LU does not report a singular matrix, so the solution is put back into the system
    // below; the negated comparison also refuses a NaN residual.
    const Eigen::MatrixXd solution = system.partialPivLu().solve(values);
    if (!solution.allFinite()) return SplineFit::Degenerate;
    const double residual = (system * solution - values).norm();
    if (!(residual <= 1e-6 * std::max(1.0, values.norm()))) return SplineFit::Degenerate;

    spline.weights.resize(n);
    for (int i = 0; i < n; ++i) spline.weights[i] = {solution(i, 0), solution(i, 1)};
    for (int axis = 0; axis < 2; ++axis)
        for (int k = 0; k < 3; ++k) spline.affine[axis][k] = solution(n + k, axis);
    return SplineFit::Ok;
}

PlanePoint MapThinPlate(const ThinPlateSpline& spline, PlanePoint p) {
    const double u = (p.x - spline.centre.x) / spline.scale;
    const double v = (p.y - spline.centre.y) / spline.scale;
    PlanePoint out{spline.affine[0][0] + spline.affine[0][1] * u + spline.affine[0][2] * v,
                   spline.affine[1][0] + spline.affine[1][1] * u + spline.affine[1][2] * v};
    for (size_t i = 0; i < spline.sources.size(); ++i) {
        const double r = Radial(u - spline.sources[i].x, v - spline.sources[i].y);
        out.x += spline.weights[i].x * r;
        out.y += spline.weights[i].y * r;
    }
    return out;
}

const char* SplineFitReason(SplineFit fit) {
    switch (fit) {
        case SplineFit::Ok:
            return "the points fit";
        case SplineFit::TooFewPairs:
            return "at least three points at different places are needed";
        case SplineFit::Degenerate:
            return "the points lie on one line, or one point was given two places";
    }
    return "";
}
