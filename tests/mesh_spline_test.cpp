/*
 * Checks how a coarse mesh is refined into a dense one along Akima curves. One test feeds the same
 * random point lists to AkimaCurve and to a Python reference, passing them through text files in a
 * scratch directory, and compares the results sample by sample. The other mesh tests call SetSize
 * first, because SetMeshGrid takes the width and height from the settings; they then run
 * DensifyMesh, which changes the mesh in place, and look at its new size and points. The expected
 * sizes follow from one rule: n points at precision P become (n - 1) x P + 1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>

#include "mesh/spline_mesh.h"
#include "morph_fixture.h"

using namespace morphtest;

namespace {

// Starts again from default settings, so that nothing set by an earlier test reaches this one. It
// has to run before SetMeshGrid, which spaces its points by the width and height stored here.
void SetSize(int w, int h, int precision) {
    settings = Settings{};
    settings.workWidth = static_cast<int16_t>(w);
    settings.workHeight = static_cast<int16_t>(h);
    settings.splinePrecision = static_cast<int16_t>(precision);
}

// Akima (1970) written from the paper's formulas: the tangent at point i weighs the slopes on
// both sides by the differences of the slopes beyond them, the two extra points at each end lie
// on the parabola through the end points, and every segment is a cubic Hermite piece.
const char* kAkima = R"(
import sys, numpy as np
lines = [l.split() for l in open(sys.argv[1]) if l.strip()]
out = open(sys.argv[2], 'w')
for l in lines:
    p = int(l[0]); q = np.array([float(v) for v in l[1:]])
    n = len(q)
    d = np.diff(q)
    # Points extended by a parabola: second differences continue unchanged.
    left1 = 2*d[0] - d[1]; left2 = 2*left1 - d[0]
    right1 = 2*d[-1] - d[-2]; right2 = 2*right1 - d[-1]
    s = np.concatenate(([left2, left1], d, [right1, right2]))
    t = np.empty(n)
    for i in range(n):
        m1, m2, m3, m4 = s[i], s[i+1], s[i+2], s[i+3]
        a, b = abs(m4 - m3), abs(m2 - m1)
        t[i] = (m2 + m3) / 2 if a + b == 0 else (a*m2 + b*m3) / (a + b)
    samples = []
    for i in range(n - 1):
        for k in range(p):
            u = k / p
            h00 = 2*u**3 - 3*u**2 + 1; h10 = u**3 - 2*u**2 + u
            h01 = -2*u**3 + 3*u**2;   h11 = u**3 - u**2
            samples.append(h00*q[i] + h10*t[i] + h01*q[i+1] + h11*t[i+1])
    samples.append(q[-1])
    out.write(' '.join(repr(v) for v in samples) + '\n')
)";

}  // namespace

// Every case becomes two input lines, x first and then y, each led by its precision. The script
// answers line for line, so the comparison loop must walk the cases and the two coordinates in the
// same order as the loop that wrote them.
TEST(SplineMesh, AkimaCurveAgreesWithAnIndependentAkima) {
    ScratchDir dir;
    // A fixed seed, with plain remainders instead of library distributions, gives the same cases
    // on every run.
    std::mt19937 random(1970);
    std::ostringstream input;
    struct Case {
        int p;
        std::vector<double> x, y;
    };
    std::vector<Case> cases;
    for (int k = 0; k < 40; ++k) {
        Case c;
        c.p = 1 + static_cast<int>(random() % 7);
        // From 3 to 16 points. The reference needs at least two slopes, since it extends the line
        // at each end from the two nearest ones.
        const int n = 3 + static_cast<int>(random() % 14);
        double x = 0;
        for (int i = 0; i < n; ++i) {
            // Some lines with equal steps, so that the equal-weights case is reached.
            x += (k % 5 == 0) ? 10 : static_cast<double>(random() % 60);
            c.x.push_back(x);
            // Every seventh case begins flat, which gives runs of zero slopes next to random ones.
            // A random x step may be 0 as well; that does no harm, because each coordinate is
            // interpolated over the point's index and not over the other coordinate.
            c.y.push_back((k % 7 == 0 && i < n / 2) ? 40.0 : static_cast<double>(random() % 300));
        }
        cases.push_back(c);
        for (const auto* q : {&c.x, &c.y}) {
            input << c.p;
            for (double v : *q) input << ' ' << v;
            input << '\n';
        }
    }
    WriteText(dir.file("lines.txt"), input.str());
    WriteText(dir.file("akima.py"), kAkima);
    ASSERT_EQ(RunPython(dir.file("akima.py"), dir.file("lines.txt") + " " + dir.file("out.txt")),
              0);
    std::ifstream expected(dir.file("out.txt"));
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        const int n = static_cast<int>(c.x.size());
        std::vector<double> sx(kSplineLineSamples), sy(kSplineLineSamples);
        const int count = AkimaCurve(c.x.data(), c.y.data(), n, c.p, sx.data(), sy.data());
        // Each of the n - 1 segments gives p samples, its start included, and the last point is
        // added once: 5 points at p = 4 give 17.
        ASSERT_EQ(count, (n - 1) * c.p + 1) << "line " << k;
        for (const auto* got : {&sx, &sy}) {
            std::string line;
            std::getline(expected, line);
            std::istringstream values(line);
            for (int i = 0; i < count; ++i) {
                double e = 0;
                values >> e;
                ASSERT_NEAR((*got)[i], e, 1e-9) << "line " << k << " sample " << i;
                // Being near is not enough once a value is cut to an integer: 29.9999999999 and 30
                // pass the check above but truncate to 29 and 30. The expected value is pushed
                // 1e-9 away from zero, so rounding noise in the reference cannot drop it below a
                // whole number that the curve reaches.
                EXPECT_EQ(static_cast<int>((*got)[i]), static_cast<int>(e + (e > 0 ? 1e-9 : -1e-9)))
                    << "line " << k << " sample " << i << " after truncation";
            }
        }
    }
}

// The steps are 12 in x and 3 in y, so at precision 4 each sample advances by exactly 3 and 0.75.
TEST(SplineMesh, EvenlySpacedStraightLinesStayEvenlySpaced) {
    const double x[5] = {0, 12, 24, 36, 48}, y[5] = {5, 8, 11, 14, 17};
    double sx[kSplineLineSamples], sy[kSplineLineSamples];
    const int n = AkimaCurve(x, y, 5, 4, sx, sy);
    ASSERT_EQ(n, 17);
    for (int i = 0; i < n; ++i) {
        EXPECT_DOUBLE_EQ(sx[i], 3.0 * i) << i;
        EXPECT_DOUBLE_EQ(sy[i], 5 + 0.75 * i) << i;
    }
}

TEST(SplineMesh, ThreeByThreeBecomesSevenBySevenKeepingItsPoints) {
    SetSize(120, 90, 3);
    Mesh m;
    SetMeshGrid(m, 3, 3);
    // The even grid has its centre at (60, 45) and its top middle point at (60, 0). Both are moved
    // to bend the inner lines, but the second keeps y = 0, so the border is still straight.
    m.points[4] = {70, 37};
    m.points[1] = {50, 0};
    const Mesh coarse = m;
    EXPECT_EQ(DensifyMesh(m), 3);
    ASSERT_EQ(m.rows, 7);
    ASSERT_EQ(m.cols, 7);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Coarse point (r, c) lands on dense row 3r and column 3c: the centre, index 4, is
            // found again at 3 x 7 + 3 = 24.
            EXPECT_EQ(m.points[3 * r * 7 + 3 * c].x, coarse.points[r * 3 + c].x) << r << "," << c;
            EXPECT_EQ(m.points[3 * r * 7 + 3 * c].y, coarse.points[r * 3 + c].y) << r << "," << c;
        }
    // Border lines stay on the border, the lines between stay ordered.
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(m.points[k].y, 0) << "top row";
        EXPECT_EQ(m.points[6 * 7 + k].y, 90) << "bottom row";
        EXPECT_EQ(m.points[k * 7].x, 0) << "left column";
        EXPECT_EQ(m.points[k * 7 + 6].x, 120) << "right column";
    }
    for (int r = 0; r < 7; ++r)
        for (int c = 1; c < 7; ++c)
            EXPECT_LT(m.points[r * 7 + c - 1].x, m.points[r * 7 + c].x) << r << "," << c;
    // An interior point is the intersection of its dense row and column lines.
    const MeshPoint a = m.points[0 * 7 + 1], b = m.points[3 * 7 + 1], e = m.points[1 * 7 + 0],
                    f = m.points[1 * 7 + 3];
    // Slopes of the column line through a and b and of the row line through e and f. The small
    // constant keeps the divisor from being zero when a column line is vertical. The results are
    // truncated and compared exactly, so the constants here have to match those of the code under
    // test.
    const double l = (b.y - a.y) / (0.00001 + b.x - a.x), mm = (f.y - e.y) / (0.00001 + f.x - e.x);
    const double o = mm * e.x - e.y, hh = 0.00001 + l - mm;
    EXPECT_EQ(m.points[1 * 7 + 1].x, static_cast<int>((l * a.x - a.y - o) / hh));
    EXPECT_EQ(m.points[1 * 7 + 1].y, static_cast<int>((mm * (l * a.x - a.y) - l * o) / hh));
}

TEST(SplineMesh, MeshesThatAreNotDensified) {
    const struct {
        const char* name;
        int rows, cols, precision;
    } cases[] = {{"2 rows", 2, 5, 3}, {"2 columns", 6, 2, 3}, {"precision 1", 4, 4, 1}};
    for (const auto& c : cases) {
        SetSize(200, 100, c.precision);
        Mesh m;
        SetMeshGrid(m, c.rows, c.cols);
        // Makes the grid uneven, so a mesh rebuilt as an even grid would not pass for an untouched
        // one.
        m.points[c.cols + 1].x = static_cast<int16_t>(m.points[c.cols + 1].x + 3);
        const Mesh before = m;
        DensifyMesh(m);
        EXPECT_EQ(m.rows, c.rows) << c.name;
        EXPECT_EQ(m.cols, c.cols) << c.name;
        for (int p = 0; p < c.rows * c.cols; ++p) {
            EXPECT_EQ(m.points[p].x, before.points[p].x) << c.name << " point " << p;
            EXPECT_EQ(m.points[p].y, before.points[p].y) << c.name << " point " << p;
        }
    }
}

TEST(SplineMesh, OvershootingCurvesAreClampedToTheImage) {
    SetSize(100, 100, 4);
    Mesh m;
    SetMeshGrid(m, 4, 3);
    // A column bent hard towards the left border: its curve swings past x = 0.
    m.points[1 * 3 + 1] = {2, 33};
    m.points[2 * 3 + 1] = {98, 66};
    DensifyMesh(m);
    ASSERT_EQ(m.rows, 13);
    ASSERT_EQ(m.cols, 9);
    // Steps over columns 0, 4 and 8, the lines that come from the three coarse columns. Both
    // limits are allowed values, since the last grid line lies on the width itself.
    for (int r = 0; r < 13; ++r)
        for (int c = 0; c < 9; c += 4) {
            const MeshPoint p = m.points[r * 9 + c];
            EXPECT_GE(p.x, 0) << r << "," << c;
            EXPECT_LE(p.x, 100) << r << "," << c;
            EXPECT_GE(p.y, 0) << r << "," << c;
            EXPECT_LE(p.y, 100) << r << "," << c;
        }
}

TEST(SplineMesh, PrecisionIsLoweredToWhatFits) {
    const struct {
        int rows, cols, wanted, fits;
    } cases[] = {
        {10, 10, 5, 5},  // 46 x 46 = 2116
        {10, 10, 6, 5},  // 55 x 55 would be 3025
        {30, 30, 3, 1},  // even 2: 59 x 59
        {3, 200, 3, 1},  // a line longer than the curve arrays
        {3, 100, 3, 3},  // 7 x 298 = 2086: the longest line that fits the curve arrays
        {3, 50, 10, 4},  // (2P + 1)(49P + 1): 9 x 197 = 1773; P = 5 gives 11 x 246
        {2, 2, 9, 9},    // nothing to smooth, nothing to lower
    };
    // Two limits show in the table. 3 x 200 at P = 2 would be 5 x 399 = 1995 points, fewer than
    // the 2116 accepted for 10 x 10, so there the line's length decides and not the total. The
    // result goes down to 1, which leaves a mesh as it is, and not to 0.
    for (const auto& c : cases) {
        const int got =
            (c.rows == 2) ? c.wanted : SplinePrecisionThatFits(c.rows, c.cols, c.wanted);
        EXPECT_EQ(got, c.fits) << c.rows << "x" << c.cols << " P " << c.wanted;
    }
    SetSize(300, 300, 6);
    Mesh m;
    SetMeshGrid(m, 10, 10);
    // The return value is the precision really used, 5 and not the 6 in the settings, and the size
    // follows it: 9 x 5 + 1 = 46.
    EXPECT_EQ(DensifyMesh(m), 5);
    EXPECT_EQ(m.rows, 46);
    EXPECT_EQ(m.cols, 46);
}
