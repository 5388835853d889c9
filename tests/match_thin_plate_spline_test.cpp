/*
 * Checks the spline fit in three ways: affine data must be reproduced everywhere, bent data must
 * be hit at its pairs, and poor data must be refused. Each test builds pairs, hands them to
 * FitThinPlateSpline with a fresh spline, and maps points only after the fit has returned Ok. The
 * affine map serves twice, first to make the targets and then as the expected answer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "match/thin_plate_spline.h"

namespace {

struct Affine {
    double a, b, c, d, e, f;  // (a x + b y + c, d x + e y + f)
    PlanePoint operator()(PlanePoint p) const {
        return {a * p.x + b * p.y + c, d * p.x + e * p.y + f};
    }
};

std::vector<PointPair> PairsOf(const std::vector<PlanePoint>& from, const Affine& map) {
    std::vector<PointPair> pairs;
    for (PlanePoint p : from) pairs.push_back({p, map(p)});
    return pairs;
}

TEST(ThinPlateSpline, AffinePairsGiveTheirAffineMapEverywhere) {
    const double kCos = std::cos(0.3), kSin = std::sin(0.3);
    const struct {
        const char* name;
        Affine map;
    } maps[] = {
        {"identity", {1, 0, 0, 0, 1, 0}},
        {"shift", {1, 0, 13.25, 0, 1, -40.5}},
        {"rotation and scale", {1.2 * kCos, -1.2 * kSin, 30, 1.2 * kSin, 1.2 * kCos, -12}},
        {"shear and squash", {0.9, 0.35, -7, -0.05, 0.6, 101}},
    };
    // Four anchors far from a square (an asymmetric quadrilateral) and seven scattered ones.
    const std::vector<std::vector<PlanePoint>> anchorSets = {
        {{40, 30}, {610, 55}, {90, 440}, {500, 400}},
        {{12, 9}, {630, 20}, {320, 240}, {100, 470}, {610, 460}, {333, 17}, {200, 300}},
    };
    // The samples run from -20 to 660 in x and -20 to 500 in y, beyond both anchor sets, so a bend
    // that shows only outside the anchors fails too.
    for (const auto& m : maps) {
        for (const auto& anchors : anchorSets) {
            ThinPlateSpline spline;
            ASSERT_EQ(FitThinPlateSpline(PairsOf(anchors, m.map), spline), SplineFit::Ok) << m.name;
            for (double y = -20; y <= 500; y += 26) {
                for (double x = -20; x <= 660; x += 34) {
                    const PlanePoint got = MapThinPlate(spline, {x, y});
                    const PlanePoint want = m.map({x, y});
                    ASSERT_NEAR(got.x, want.x, 1e-6) << m.name << " at " << x << "," << y;
                    ASSERT_NEAR(got.y, want.y, 1e-6) << m.name << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST(ThinPlateSpline, BentPairsArePassedThroughAndTheMapStaysBetweenThem) {
    // A bend no affine map makes: the centre pushed right, the corners left where they are.
    const std::vector<PointPair> pairs = {
        {{0, 0}, {0, 0}},         {{100, 0}, {100, 0}}, {{0, 100}, {0, 100}},
        {{100, 100}, {100, 100}}, {{50, 50}, {70, 45}}, {{50, 50}, {70, 45}},  // given twice
    };
    ThinPlateSpline spline;
    // The centre pair is given twice with the same target. It must count as one pair and not spoil
    // the fit, unlike one place with two targets, which the last test expects to be Degenerate.
    ASSERT_EQ(FitThinPlateSpline(pairs, spline), SplineFit::Ok);
    for (const PointPair& p : pairs) {
        const PlanePoint got = MapThinPlate(spline, p.from);
        EXPECT_NEAR(got.x, p.to.x, 1e-6);
        EXPECT_NEAR(got.y, p.to.y, 1e-6);
    }
    // Halfway from a corner to the centre the move is partial, in the centre's direction.
    const PlanePoint mid = MapThinPlate(spline, {25, 25});
    // The centre moves by (+20, -5) and the corner by nothing, so (25, 25) must move right by less
    // than 20 and upwards.
    EXPECT_GT(mid.x, 25.5);
    EXPECT_LT(mid.x, 45);
    EXPECT_LT(mid.y, 25);
    // Smoothing trades the exact fit for less bending: the centre no longer reaches its target.
    ThinPlateSpline smooth;
    ASSERT_EQ(FitThinPlateSpline(pairs, smooth, 1.0), SplineFit::Ok);
    const PlanePoint centre = MapThinPlate(smooth, {50, 50});
    // The exact fit gives 70 here; smoothing must fall at least 1 short of it, yet still pull the
    // centre right of 50.
    EXPECT_LT(centre.x, 69);
    EXPECT_GT(centre.x, 50);
}

TEST(ThinPlateSpline, TooFewOrDegeneratePairsAreRefusedWithAReason) {
    // Pairs are counted by distinct source place, so three pairs with one repeated are still too
    // few. In the line cases only the sources are collinear: the targets (0, 0), (6, 5), (9, 12)
    // are not, so the refusal must come from the sources.
    const struct {
        const char* name;
        std::vector<PointPair> pairs;
        SplineFit expected;
    } cases[] = {
        {"none", {}, SplineFit::TooFewPairs},
        {"one", {{{1, 2}, {3, 4}}}, SplineFit::TooFewPairs},
        {"two", {{{1, 2}, {3, 4}}, {{10, 2}, {13, 4}}}, SplineFit::TooFewPairs},
        {"three, two the same",
         {{{1, 2}, {3, 4}}, {{10, 2}, {13, 4}}, {{1, 2}, {3, 4}}},
         SplineFit::TooFewPairs},
        {"three on a line",
         {{{0, 0}, {0, 0}}, {{5, 5}, {6, 5}}, {{10, 10}, {9, 12}}},
         SplineFit::Degenerate},
        {"many on a line",
         {{{0, 7}, {1, 7}}, {{100, 7}, {90, 8}}, {{250, 7}, {240, 7}}, {{640, 7}, {600, 9}}},
         SplineFit::Degenerate},
        {"one place, two targets",
         {{{0, 0}, {0, 0}}, {{50, 0}, {50, 0}}, {{0, 50}, {0, 50}}, {{0, 50}, {3, 50}}},
         SplineFit::Degenerate},
    };
    for (const auto& c : cases) {
        ThinPlateSpline spline;
        const SplineFit fit = FitThinPlateSpline(c.pairs, spline);
        EXPECT_EQ(fit, c.expected) << c.name;
        // Compares the texts, not the pointers: a refusal must never read like success.
        EXPECT_STRNE(SplineFitReason(fit), SplineFitReason(SplineFit::Ok)) << c.name;
    }
}

}  // namespace
