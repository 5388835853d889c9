/*
 * Turns a coarse mesh into a dense one in place. DensifyMesh picks a precision that fits, sets the
 * coarse points aside, runs a curve down each column and along each row, and last fills the cells
 * from the samples on their borders. It works in static buffers, so two calls must not overlap.
 */
#include "mesh/spline_mesh.h"

#include <cmath>
#include <cstring>

#include "base/settings.h"

namespace {

// One coordinate of the curve: q0 .. q(n-1) over t = 0 .. n-1.
void AkimaCoordinate(const double* q, int n, int p, double* out) {
    if (n == 1) {
        out[0] = q[0];
        return;
    }
    // Slopes m(-2) .. m(n) at m[i + 2]; the extended ones lie on a parabola through the ends.
    double m[kSplineLinePoints + 3] = {};
    for (int i = 0; i < n - 1; ++i) m[i + 2] = q[i + 1] - q[i];
    if (n == 2) m[3] = m[2];  // a straight segment has no second slope: extend it straight
    // Each extended slope needs the one before it, so the order matters. Slopes 1, 3 become -3,
    // -1, 1, 3, 5, 7.
    m[1] = 2 * m[2] - m[3];
    m[0] = 2 * m[1] - m[2];
    m[n + 1] = 2 * m[n] - m[n - 1];
    m[n + 2] = 2 * m[n + 1] - m[n];

    double t[kSplineLinePoints] = {};
    for (int i = 0; i < n; ++i) {
        // The slope on each side is weighted by the change of slope on the other side, so the
        // curve follows the straighter side: slopes 0, 0, 1, 3 give w1 = 2, w2 = 0 and a tangent
        // of 0.
        const double w1 = std::fabs(m[i + 3] - m[i + 2]);
        const double w2 = std::fabs(m[i + 1] - m[i]);
        // With no change on either side the weighted mean would be 0 / 0, so the plain mean is
        // taken.
        if (w1 == 0 && w2 == 0)
            t[i] = 0.5 * (m[i + 1] + m[i + 2]);
        else
            t[i] = (w1 * m[i + 1] + w2 * m[i + 2]) / (w1 + w2);
    }

    int s = 0;
    for (int i = 0; i < n - 1; ++i) {
        const double a = q[i];
        const double b = t[i];
        // With these coefficients the cubic reaches q[i + 1] at u = 1 with slope t[i + 1], so
        // neighbouring segments join without a kink.
        const double c = 3 * m[i + 2] - 2 * t[i] - t[i + 1];
        const double d = t[i] + t[i + 1] - 2 * m[i + 2];
        // k stops before p because the next segment starts with that point; the very last point
        // has no next segment and is added after the loop.
        for (int k = 0; k < p; ++k) {
            const double u = static_cast<double>(k) / p;
            out[s++] = ((d * u + c) * u + b) * u + a;
        }
    }
    out[s] = q[n - 1];
}

// Truncation toward zero, kept inside the 16-bit coordinate range so that a degenerate cell
// cannot overflow the conversion.
int16_t Trunc16(double v) {
    if (!(v > -32768.0)) return -32768;  // also NaN
    if (v > 32767.0) return 32767;
    return static_cast<int16_t>(v);
}

double Clamp(double v, double high) {
    return v < 0 ? 0 : (v > high ? high : v);
}

struct Line {
    int count = 0;
    double x[kSplineLinePoints] = {};
    double y[kSplineLinePoints] = {};
    double sx[kSplineLineSamples] = {};
    double sy[kSplineLineSamples] = {};
};

}  // namespace

int AkimaCurve(const double* xs, const double* ys, int n, int p, double* outX, double* outY) {
    // On a refused input nothing is written to the output arrays.
    if (n < 1 || n > kSplineLinePoints || p < 1) return 0;
    AkimaCoordinate(xs, n, p, outX);
    AkimaCoordinate(ys, n, p, outY);
    return (n - 1) * p + 1;
}

int SplinePrecisionThatFits(int rows, int cols, int wanted) {
    if (wanted <= 1) return 1;
    // Lines longer than the curve arrays cannot be smoothed at all.
    if (rows > kSplineLinePoints || cols > kSplineLinePoints) return 1;
    // The dense size is not monotone in cost to the caller, only in p, so the first fit going down
    // is the largest: 10 x 10 with 8 wanted tries 73 x 73, 64 x 64 and 55 x 55 before 46 x 46 =
    // 2116 points fits at p = 5.
    for (int p = wanted; p > 1; --p) {
        const long denseRows = static_cast<long>(rows - 1) * p + 1;
        const long denseCols = static_cast<long>(cols - 1) * p + 1;
        if (denseRows <= kSplineLineSamples && denseCols <= kSplineLineSamples &&
            denseRows * denseCols <= kMeshCapacity)
            return p;
    }
    return 1;
}

int DensifyMesh(Mesh& mesh) {
    const int rows = mesh.rows;
    const int cols = mesh.cols;
    if (rows == 2 || cols == 2 || rows < 2 || cols < 2) return settings.splinePrecision;
    const int p = SplinePrecisionThatFits(rows, cols, settings.splinePrecision);
    if (p == 1) return 1;  // samples at k = 0 only: the coarse mesh itself

    static MeshPoint coarse[kMeshCapacity];
    // The dense points go into the same array with a longer row, so they would overwrite coarse
    // points still to be read.
    std::memcpy(coarse, mesh.points, sizeof(MeshPoint) * static_cast<size_t>(rows * cols));
    const int denseRows = (rows - 1) * p + 1;
    const int denseCols = (cols - 1) * p + 1;
    mesh.rows = static_cast<int16_t>(denseRows);
    mesh.cols = static_cast<int16_t>(denseCols);
    const double w = settings.workWidth;
    const double h = settings.workHeight;
    auto dense = [&](int r, int c) -> MeshPoint& { return mesh.points[r * denseCols + c]; };

    static Line line;
    for (int c = 0; c < cols; ++c) {
        for (int r = 0; r < rows; ++r) {
            line.x[r] = coarse[r * cols + c].x;
            line.y[r] = coarse[r * cols + c].y;
        }
        const int n = AkimaCurve(line.x, line.y, rows, p, line.sx, line.sy);
        for (int k = 0; k < n; ++k) {
            // A curve can swing past its points, so samples are held within 0 .. w and 0 .. h.
            dense(k, p * c).x = Trunc16(Clamp(line.sx[k], w));
            dense(k, p * c).y = Trunc16(Clamp(line.sy[k], h));
        }
    }
    // Where a row crosses a column both passes write the same coarse point, since a curve passes
    // through its points exactly.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            line.x[c] = coarse[r * cols + c].x;
            line.y[c] = coarse[r * cols + c].y;
        }
        const int n = AkimaCurve(line.x, line.y, cols, p, line.sx, line.sy);
        for (int k = 0; k < n; ++k) {
            dense(p * r, k).x = Trunc16(Clamp(line.sx[k], w));
            dense(p * r, k).y = Trunc16(Clamp(line.sy[k], h));
        }
    }
    for (int r = 0; r < rows - 1; ++r) {
        for (int c = 0; c < cols - 1; ++c) {
            // s and j start at 1 and stop before p, which leaves the curve samples on the cell's
            // borders untouched.
            for (int s = 1; s < p; ++s) {
                for (int j = 1; j < p; ++j) {
                    // Top to bottom across the cell, and left to right.
                    const MeshPoint& a = dense(p * r, p * c + s);
                    const MeshPoint& b = dense(p * (r + 1), p * c + s);
                    const MeshPoint& e = dense(p * r + j, p * c);
                    const MeshPoint& f = dense(p * r + j, p * (c + 1));
                    const double x1 = a.x, y1 = a.y, x2 = b.x, y2 = b.y;
                    const double x3 = e.x, y3 = e.y, x4 = f.x, y4 = f.y;
                    // The x differences are whole numbers, so the small term keeps a vertical line
                    // from dividing by zero.
                    const double l = (y2 - y1) / (0.00001 + x2 - x1);
                    const double m = (y4 - y3) / (0.00001 + x4 - x3);
                    // The lines are y = l * x - (l * x1 - y1) and y = m * x - o; setting them
                    // equal gives the x and y below.
                    const double o = m * x3 - y3;
                    const double hh = 0.00001 + l - m;
                    MeshPoint& out = dense(p * r + j, p * c + s);
                    out.x = Trunc16((l * x1 - y1 - o) / hh);
                    out.y = Trunc16((m * (l * x1 - y1) - l * o) / hh);
                }
            }
        }
    }
    return p;
}
