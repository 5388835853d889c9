/*
 * Makes a new mesh 2 by moving mesh 1's points along the dense flow between two pictures. The flow
 * is computed both ways, and a pixel is trusted when it has texture and the backward flow brings
 * it back near its start. If enough pixels agree, each mesh point takes its move from the trusted
 * pixels around it, points without enough of them follow a smooth spline through the others, and
 * the mesh rules settle the result. Nothing is kept between calls.
 */
#include "match/flow_match.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "match/mesh_rules.h"

namespace {

// The flow between pixel centres, held inside the picture.
PlanePoint Bilinear(const FlowField& f, double x, double y) {
    // The left pixel is at most width - 2, so that its right neighbour exists: in a width of 10, x
    // = 9 gives x0 = 8 and ax = 1, which is pixel 9 alone. A width of 1 uses pixel 0 twice.
    x = std::clamp(x, 0.0, double(f.width - 1));
    y = std::clamp(y, 0.0, double(f.height - 1));
    const int x0 = std::min(int(x), std::max(0, f.width - 2));
    const int y0 = std::min(int(y), std::max(0, f.height - 2));
    const int x1 = std::min(x0 + 1, f.width - 1), y1 = std::min(y0 + 1, f.height - 1);
    const double ax = x - x0, ay = y - y0;
    auto mix = [&](float a, float b, float c, float d) {
        return (1 - ay) * ((1 - ax) * a + ax * b) + ay * ((1 - ax) * c + ax * d);
    };
    return {mix(f.Dx(x0, y0), f.Dx(x1, y0), f.Dx(x0, y1), f.Dx(x1, y1)),
            mix(f.Dy(x0, y0), f.Dy(x1, y0), f.Dy(x0, y1), f.Dy(x1, y1))};
}

// Needs at least one value and reorders `v`. With an even count, the lower middle value is the
// largest of the front part: {4, 1, 3, 2} has 3 at mid and 2 as the largest before it, giving 2.5.
double Median(std::vector<float>& v) {
    const size_t mid = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + mid, v.end());
    if (v.size() % 2 == 1) return v[mid];
    const float upper = v[mid];
    return 0.5 * (upper + *std::max_element(v.begin(), v.begin() + mid));
}

}  // namespace

// Marks pixels whose surroundings vary in two directions, using the smaller eigenvalue of the
// averaged gradient products. A straight edge varies in one direction only and is not marked,
// since flow along it cannot be pinned down.
std::vector<uint8_t> TextureOf(const GreyPicture& p) {
    const int w = p.width, h = p.height;
    std::vector<uint8_t> out(static_cast<size_t>(w) * h, 0);
    if (w < 1 || h < 1) return out;
    // Texture is judged at the picture's own scale: a photo shown larger has gentler gradients
    // per pixel but the same detail to follow.
    const int step = std::max(1, std::min(w, h) / 480);
    // A 1920 x 1080 picture has step 2 and radius 4, a window of 9 x 9; below 960 on the shorter
    // side, step is 1 and the window 5 x 5.
    const int radius = 2 * step;
    // Twice the central differences, so that the sums stay whole numbers; a window's sums run
    // down the columns and then along the row.
    auto products = [&](int y, int* xx, int* yy, int* xy) {
        // Neighbours past the border are held at the edge pixel, so differences there span less
        // than two steps.
        const int up = std::max(y - step, 0), down = std::min(y + step, h - 1);
        for (int x = 0; x < w; ++x) {
            const int gx = p.At(std::min(x + step, w - 1), y) - p.At(std::max(x - step, 0), y);
            const int gy = p.At(x, down) - p.At(x, up);
            xx[x] = gx * gx;
            yy[x] = gy * gy;
            xy[x] = gx * gy;
        }
    };
    // Three runs of w sums, for xx, yy and xy, each down the rows now in the window.
    std::vector<int64_t> columns(3 * static_cast<size_t>(w), 0);
    std::vector<int> row(3 * static_cast<size_t>(w));
    // A leaving row is computed again and subtracted; in whole numbers this cancels exactly, so no
    // error builds up down the picture.
    auto add = [&](int y, int sign) {
        products(y, row.data(), row.data() + w, row.data() + 2 * w);
        for (size_t k = 0; k < row.size(); ++k) columns[k] += sign * row[k];
    };
    // Loads all but the last row of the first window; the loop below adds row y + radius before
    // using the sums.
    for (int y = 0; y < std::min(radius, h); ++y) add(y, 1);
    const double floor = 4.0 * kTextureFloor;  // the sums are of doubled differences
    for (int y = 0; y < h; ++y) {
        if (y + radius < h) add(y + radius, 1);
        if (y - radius - 1 >= 0) add(y - radius - 1, -1);
        // Windows are cut at the border, so the mean divides by the pixels really inside: at
        // radius 2, a corner has 3 x 3 = 9 instead of 25.
        const int rowsIn = std::min(h - 1, y + radius) - std::max(0, y - radius) + 1;
        int64_t sxx = 0, syy = 0, sxy = 0;
        for (int x = 0; x < std::min(radius, w); ++x) {
            sxx += columns[x];
            syy += columns[w + x];
            sxy += columns[2 * w + x];
        }
        for (int x = 0; x < w; ++x) {
            if (x + radius < w) {
                sxx += columns[x + radius];
                syy += columns[w + x + radius];
                sxy += columns[2 * w + x + radius];
            }
            if (x - radius - 1 >= 0) {
                sxx -= columns[x - radius - 1];
                syy -= columns[w + x - radius - 1];
                sxy -= columns[2 * w + x - radius - 1];
            }
            const int colsIn = std::min(w - 1, x + radius) - std::max(0, x - radius) + 1;
            const double n = double(rowsIn) * colsIn;
            const double a = double(sxx) / n, c = double(syy) / n, b = double(sxy) / n;
            // With a = c = 100 and b = 0 this gives 100; a diagonal edge with a = b = c = 100
            // gives 0.
            const double smaller = 0.5 * (a + c) - std::sqrt(0.25 * (a - c) * (a - c) + b * b);
            out[static_cast<size_t>(y) * w + x] = smaller >= floor ? 1 : 0;
        }
    }
    return out;
}

// An empty `texture` makes every pixel count as textured. Agreement is a share of the textured
// pixels, not of the picture, so flat areas do not lower it.
FlowTrust TrustOf(const FlowField& forward, const FlowField& backward,
                  const std::vector<uint8_t>& texture) {
    FlowTrust t;
    const int w = forward.width, h = forward.height;
    t.width = w;
    t.height = h;
    t.trusted.assign(static_cast<size_t>(w) * h, 0);
    if (w < 1 || h < 1) return t;
    long textured = 0, agreeing = 0;
    const double limit = kFlowAgreementPixels * kFlowAgreementPixels;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t k = static_cast<size_t>(y) * w + x;
            if (!texture.empty() && texture[k] == 0) continue;
            ++textured;
            const double tx = double(x) + forward.Dx(x, y), ty = double(y) + forward.Dy(x, y);
            // A pixel that moves out of the picture has already been counted as textured, so it
            // lowers the agreement.
            if (tx < 0 || ty < 0 || tx > w - 1 || ty > h - 1) continue;
            const PlanePoint back = Bilinear(backward, tx, ty);
            // How far the round trip misses its start: 3 pixels forward and 2.5 back leave an
            // error of 0.5.
            const double ex = tx + back.x - x, ey = ty + back.y - y;
            if (ex * ex + ey * ey > limit) continue;
            t.trusted[k] = 1;
            ++agreeing;
        }
    }
    t.texturedPercent = 100.0 * double(textured) / (double(w) * h);
    t.agreementPercent = textured > 0 ? 100.0 * double(agreeing) / double(textured) : 0.0;
    return t;
}

// One hundredth of the shorter side, 10 for 1080. It must not be 0, because FlowAround divides by
// it.
int FlowRadius(int width, int height) {
    return std::max(1, std::min(width, height) / 100);
}

// Estimates the flow at one mesh position from the trusted pixels in a square around it. False
// leaves `d` untouched; otherwise `d` is the median flow, replaced by the fitted plane's value
// when a plane can be found.
bool FlowAround(const FlowField& flow, const FlowTrust& trust, int x, int y, int radius,
                PlanePoint& d) {
    // A mesh position may be one past the last pixel (the right and bottom borders).
    const int cx = std::clamp(x, 0, flow.width - 1), cy = std::clamp(y, 0, flow.height - 1);
    struct Sample {
        double u, v;
        float dx, dy;
    };
    std::vector<Sample> samples;
    int window = 0;
    for (int v = std::max(0, cy - radius); v <= std::min(flow.height - 1, cy + radius); ++v) {
        for (int u = std::max(0, cx - radius); u <= std::min(flow.width - 1, cx + radius); ++u) {
            // Counts only pixels inside the picture, so a point at the border is not held to a
            // full window.
            ++window;
            if (trust.trusted[static_cast<size_t>(v) * flow.width + u] == 0) continue;
            samples.push_back(
                {double(u - x) / radius, double(v - y) / radius, flow.Dx(u, v), flow.Dy(u, v)});
        }
    }
    // At least 9 samples and a tenth of the window: radius 10 has 441 pixels and needs 45.
    if (samples.size() < 9 || 10 * samples.size() < static_cast<size_t>(window)) return false;
    std::vector<float> dx, dy;
    for (const Sample& s : samples) {
        dx.push_back(s.dx);
        dy.push_back(s.dy);
    }
    d = {Median(dx), Median(dy)};
    // A robust plane through the samples, in each component: the trusted pixels may all lie to
    // one side of the point, and the flow changes across the window.
    std::vector<uint8_t> keep(samples.size(), 1);
    // Each pass fits the samples kept so far, then judges all of them against the new plane, so
    // one dropped earlier can come back.
    for (int pass = 0; pass < 3; ++pass) {
        double m[3][3] = {}, bx[3] = {}, by[3] = {};
        int used = 0;
        for (size_t i = 0; i < samples.size(); ++i) {
            if (keep[i] == 0) continue;
            const double f[3] = {1, samples[i].u, samples[i].v};
            for (int a = 0; a < 3; ++a) {
                for (int b = 0; b < 3; ++b) m[a][b] += f[a] * f[b];
                bx[a] += f[a] * samples[i].dx;
                by[a] += f[a] * samples[i].dy;
            }
            ++used;
        }
        // Too few left after the cut: the estimate from the pass before stands.
        if (used < 9) return true;
        // Cramer's rule on the 3 x 3 normal equations; a window trusted only along a line
        // keeps the median.
        auto det = [](const double q[3][3]) {
            return q[0][0] * (q[1][1] * q[2][2] - q[1][2] * q[2][1]) -
                   q[0][1] * (q[1][0] * q[2][2] - q[1][2] * q[2][0]) +
                   q[0][2] * (q[1][0] * q[2][1] - q[1][1] * q[2][0]);
        };
        const double whole = det(m);
        // The determinant grows with the cube of the sample count, so the limit does too. Written
        // as a negated comparison, it also stops on a NaN.
        if (!(std::abs(whole) > 1e-6 * used * used * used)) return true;
        auto solve = [&](const double* rhs, double* out) {
            for (int c = 0; c < 3; ++c) {
                double q[3][3];
                for (int a = 0; a < 3; ++a)
                    for (int b = 0; b < 3; ++b) q[a][b] = b == c ? rhs[a] : m[a][b];
                out[c] = det(q) / whole;
            }
        };
        double px[3], py[3];
        solve(bx, px);
        solve(by, py);
        d = {px[0], py[0]};
        std::vector<float> residual;
        for (const Sample& s : samples)
            residual.push_back(float(std::hypot(s.dx - (px[0] + px[1] * s.u + px[2] * s.v),
                                                s.dy - (py[0] + py[1] * s.u + py[2] * s.v))));
        std::vector<float> sorted = residual;
        // The floor of 0.25 pixels keeps a very close fit from dropping good samples: a median of
        // 0.02 would otherwise cut at 0.05. The median is taken on a copy because `residual` must
        // stay in step with `samples`.
        const double cut = std::max(0.25, 2.5 * Median(sorted));
        for (size_t i = 0; i < samples.size(); ++i) keep[i] = residual[i] <= cut ? 1 : 0;
    }
    return true;
}

FlowMatch MatchByFlow(const GreyPicture& before, const FlowField& forward,
                      const FlowField& backward, const Mesh& mesh1, const Mesh& mesh2) {
    FlowMatch result;
    const FlowTrust trust = TrustOf(forward, backward, TextureOf(before));
    result.agreementPercent = trust.agreementPercent;
    if (result.agreementPercent < kMatchAgreementPercent) {
        result.disagree = true;
        char text[200];
        std::snprintf(text, sizeof text,
                      "The pictures do not match well enough for an automatic mesh: %.0f%% of "
                      "the textured picture agrees, %.0f%% is needed.",
                      result.agreementPercent, kMatchAgreementPercent);
        result.reason = text;
        return result;
    }
    const int rows = mesh1.rows, cols = mesh1.cols;
    const int radius = FlowRadius(forward.width, forward.height);
    // The radius doubles up to this: 10, 20, 40 and 80 for a radius of 10.
    const int widest = 8 * radius;
    std::vector<PlanePoint> move(rows * cols);
    std::vector<uint8_t> known(rows * cols, 0);
    for (int k = 0; k < rows * cols; ++k) {
        const MeshPoint p = mesh1.points[k];
        // Where little is trusted close by, a wider look may still find enough.
        for (int r = radius; r <= widest && known[k] == 0; r *= 2)
            known[k] = FlowAround(forward, trust, p.x, p.y, r, move[k]) ? 1 : 0;
    }
    // A point with no trusted flow near moves as a smooth map through the other points' moves
    // carries it.
    std::vector<PointPair> pairs;
    for (int k = 0; k < rows * cols; ++k)
        if (known[k] != 0)
            pairs.push_back(
                {{double(mesh1.points[k].x), double(mesh1.points[k].y)},
                 {double(mesh1.points[k].x) + move[k].x, double(mesh1.points[k].y) + move[k].y}});
    ThinPlateSpline spline;
    // If the fit fails, a point without trusted flow keeps its initial zero move and is wanted at
    // its mesh 1 place; it still counts as guessed.
    const bool smooth = FitThinPlateSpline(pairs, spline, 0.01) == SplineFit::Ok;
    for (int k = 0; k < rows * cols; ++k) {
        if (known[k] != 0) continue;
        ++result.guessedPoints;
        const PlanePoint p{double(mesh1.points[k].x), double(mesh1.points[k].y)};
        if (smooth) {
            const PlanePoint q = MapThinPlate(spline, p);
            move[k] = {q.x - p.x, q.y - p.y};
        }
    }
    std::vector<PlanePoint> wanted(rows * cols);
    for (int k = 0; k < rows * cols; ++k)
        wanted[k] = {mesh1.points[k].x + move[k].x, mesh1.points[k].y + move[k].y};
    const RuledMesh ruled = RuleNewMesh2(mesh1, mesh2, wanted);
    result.matched = true;
    result.mesh2 = ruled.mesh;
    result.heldPoints = ruled.heldPoints;
    return result;
}

FlowMatch MatchPictures(const GreyPicture& before, const GreyPicture& after, const Mesh& mesh1,
                        const Mesh& mesh2) {
    FlowMatch result;
    FlowField forward, backward;
    // The second flow swaps the pictures and is skipped when the first fails, so `reason` tells of
    // the call that failed.
    if (!DenseFlow(before, after, forward, result.reason) ||
        !DenseFlow(after, before, backward, result.reason))
        return result;
    return MatchByFlow(before, forward, backward, mesh1, mesh2);
}
