/*
 * Scores two pictures by warping both to one shared layout and comparing the results window by
 * window. HalfwaySsim averages the two meshes' points, has WarpTo draw each picture there triangle
 * by triangle, and hands the pair to MeanSsim, which gets its means and variances from WindowSums.
 * The warp runs backward, from each target pixel to its place in the source, so a covered area is
 * left without holes.
 */
#include "match/halfway_quality.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Place {
    double x = 0;
    double y = 0;
};

// Bilinear read, with places outside the picture held to its border: a quarter of the way from
// grey 100 to grey 200 gives 125.
double Between(const GreyPicture& p, double x, double y) {
    x = std::clamp(x, 0.0, p.width - 1.0);
    y = std::clamp(y, 0.0, p.height - 1.0);
    // The left column stops one short of the last, so x = 9 in a picture 10 wide reads columns 8
    // and 9 with ax = 1. In a picture one pixel wide both columns are 0.
    const int x0 = std::min(int(x), std::max(0, p.width - 2));
    const int y0 = std::min(int(y), std::max(0, p.height - 2));
    const int x1 = std::min(x0 + 1, p.width - 1), y1 = std::min(y0 + 1, p.height - 1);
    const double ax = x - x0, ay = y - y0;
    return (1 - ay) * ((1 - ax) * p.At(x0, y0) + ax * p.At(x1, y0)) +
           ay * ((1 - ax) * p.At(x0, y1) + ax * p.At(x1, y1));
}

// Fills the pixels of `out` inside triangle t (in target places) from `picture` at the same
// barycentric place of triangle s.
void WarpTriangle(const GreyPicture& picture, const Place t[3], const Place s[3],
                  GreyPicture& out) {
    // Twice the signed area. Its sign cancels in the divisions below, so corners may run either
    // way round, as the two triangles of a cell do.
    const double area =
        (t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (t[1].y - t[0].y);
    // A triangle squeezed to a line, as when mesh points coincide, has no barycentric places and
    // would divide by zero.
    if (std::abs(area) < 1e-9) return;
    const int left = std::max(0, int(std::floor(std::min({t[0].x, t[1].x, t[2].x}))));
    const int right = std::min(out.width - 1, int(std::ceil(std::max({t[0].x, t[1].x, t[2].x}))));
    const int top = std::max(0, int(std::floor(std::min({t[0].y, t[1].y, t[2].y}))));
    const int bottom = std::min(out.height - 1, int(std::ceil(std::max({t[0].y, t[1].y, t[2].y}))));
    constexpr double kEdge = -1e-9;  // a pixel on a shared edge belongs to both triangles
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            // The weights of corners 1 and 2; corner 0 takes the rest. For corners (0,0), (4,0),
            // (0,4) the area is 16, and pixel (1,2) gets b1 = 4/16, b2 = 8/16 and b0 = 0.25.
            const double b1 =
                ((x - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (y - t[0].y)) / area;
            const double b2 =
                ((t[1].x - t[0].x) * (y - t[0].y) - (x - t[0].x) * (t[1].y - t[0].y)) / area;
            const double b0 = 1 - b1 - b2;
            if (b0 < kEdge || b1 < kEdge || b2 < kEdge) continue;
            const double sx = b0 * s[0].x + b1 * s[1].x + b2 * s[2].x;
            const double sy = b0 * s[0].y + b1 * s[1].y + b2 * s[2].y;
            out.pixels[static_cast<size_t>(y) * out.width + x] =
                static_cast<uint8_t>(std::lround(Between(picture, sx, sy)));
        }
    }
}

GreyPicture WarpTo(const GreyPicture& picture, const Mesh& own, const std::vector<Place>& target) {
    GreyPicture out{picture.width, picture.height, std::vector<uint8_t>(picture.pixels.size(), 0)};
    const int cols = own.cols;
    auto from = [&](int k) { return Place{double(own.points[k].x), double(own.points[k].y)}; };
    for (int r = 0; r + 1 < own.rows; ++r) {
        for (int c = 0; c + 1 < cols; ++c) {
            const int tl = r * cols + c, tr = tl + 1, bl = tl + cols, br = bl + 1;
            // Corners must be listed in the same order in target and source, since the weights
            // pair them by index. Pixels on the shared diagonal are written twice, and the second
            // triangle's value stays.
            const Place t1[3] = {target[tl], target[bl], target[br]};
            const Place s1[3] = {from(tl), from(bl), from(br)};
            const Place t2[3] = {target[tl], target[tr], target[br]};
            const Place s2[3] = {from(tl), from(tr), from(br)};
            WarpTriangle(picture, t1, s1, out);
            WarpTriangle(picture, t2, s2, out);
        }
    }
    return out;
}

std::vector<Place> PlacesOf(const Mesh& m) {
    std::vector<Place> out(static_cast<size_t>(m.rows) * m.cols);
    for (size_t k = 0; k < out.size(); ++k) out[k] = {double(m.points[k].x), double(m.points[k].y)};
    return out;
}

// Sums over every 7 x 7 window that lies inside, by running sums down the columns and along
// each row; entry (x, y) is the window whose top-left pixel is (x, y).
std::vector<double> WindowSums(const std::vector<double>& v, int w, int h) {
    // The window must fit in both directions, or ow and oh drop to zero or below; MeanSsim checks
    // this first.
    constexpr int kSide = 7;
    const int ow = w - kSide + 1, oh = h - kSide + 1;
    std::vector<double> columns(w, 0.0), out(static_cast<size_t>(ow) * oh);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) columns[x] += v[static_cast<size_t>(y) * w + x];
        // From row 7 on, the row that left the window is taken out: at y = 7 the columns then hold
        // rows 1 to 7. The sums here are of whole numbers, so adding and subtracting builds up no
        // rounding error.
        if (y >= kSide)
            for (int x = 0; x < w; ++x) columns[x] -= v[static_cast<size_t>(y - kSide) * w + x];
        if (y < kSide - 1) continue;
        double sum = 0;
        // Starts with six columns; each step below adds the seventh, stores the sum and drops the
        // leftmost.
        for (int x = 0; x < kSide - 1; ++x) sum += columns[x];
        for (int x = 0; x < ow; ++x) {
            sum += columns[x + kSide - 1];
            out[static_cast<size_t>(y - kSide + 1) * ow + x] = sum;
            sum -= columns[x];
        }
    }
    return out;
}

}  // namespace

GreyPicture WarpGrey(const GreyPicture& picture, const Mesh& own, const Mesh& target) {
    return WarpTo(picture, own, PlacesOf(target));
}

double MeanSsim(const GreyPicture& a, const GreyPicture& b) {
    constexpr int kSide = 7;
    const int w = a.width, h = a.height;
    if (w != b.width || h != b.height || w < kSide || h < kSide) return 0;
    const size_t n = a.pixels.size();
    std::vector<double> va(n), vb(n), aa(n), bb(n), ab(n);
    for (size_t k = 0; k < n; ++k) {
        va[k] = a.pixels[k];
        vb[k] = b.pixels[k];
        aa[k] = va[k] * va[k];
        bb[k] = vb[k] * vb[k];
        ab[k] = va[k] * vb[k];
    }
    const std::vector<double> sa = WindowSums(va, w, h), sb = WindowSums(vb, w, h);
    const std::vector<double> saa = WindowSums(aa, w, h), sbb = WindowSums(bb, w, h);
    const std::vector<double> sab = WindowSums(ab, w, h);
    // kSample is 49/48, which turns a mean over the window into the sample variance or covariance.
    constexpr double kN = kSide * kSide, kSample = kN / (kN - 1);
    constexpr double c1 = (0.01 * 255) * (0.01 * 255), c2 = (0.03 * 255) * (0.03 * 255);
    double total = 0;
    for (size_t k = 0; k < sa.size(); ++k) {
        const double ma = sa[k] / kN, mb = sb[k] / kN;
        const double vara = kSample * (saa[k] / kN - ma * ma);
        const double varb = kSample * (sbb[k] / kN - mb * mb);
        const double cov = kSample * (sab[k] / kN - ma * mb);
        // c1 and c2 keep the divisor above zero for black or flat windows. Two black windows score
        // exactly 1, so areas left uncovered in both warps count as agreement; flat greys of 100
        // and 110 score about 0.995.
        total +=
            ((2 * ma * mb + c1) * (2 * cov + c2)) / ((ma * ma + mb * mb + c1) * (vara + varb + c2));
    }
    return total / double(sa.size());
}

double HalfwaySsim(const GreyPicture& before, const GreyPicture& after, const Mesh& mesh1,
                   const Mesh& mesh2) {
    std::vector<Place> halfway = PlacesOf(mesh1);
    for (size_t k = 0; k < halfway.size(); ++k) {
        // Kept as doubles, so 10 and 13 meet at 11.5 without rounding. Both meshes must have the
        // same rows and columns, since points are paired by index.
        halfway[k].x = 0.5 * (halfway[k].x + mesh2.points[k].x);
        halfway[k].y = 0.5 * (halfway[k].y + mesh2.points[k].y);
    }
    return MeanSsim(WarpTo(before, mesh1, halfway), WarpTo(after, mesh2, halfway));
}
