/*
 * Checks picture matching by optical flow, from single flow readings up to whole photos. Made-up
 * flow fields go straight into MatchByFlow and FlowAround, where a formula gives the right answer.
 * Photos warped by a known field go through MatchPictures, and the mesh that comes back is
 * measured against that field. WarpGrey and MeanSsim are held against simple identities and
 * against scikit-image's own SSIM. Made-up pictures come from fixed seeds, so each run sees the
 * same pixels, and tests that need the flow module, the photos or Python skip themselves when
 * those are absent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "match/flow_match.h"
#include "match/halfway_quality.h"
#include "mesh/fold_check.h"
#include "process_runner.h"
#include "tests/match_pairs.h"

using namespace matchtest;

namespace {

// Noise with detail everywhere, so every pixel has texture.
GreyPicture Noise(int w, int h, uint32_t seed) {
    GreyPicture p{w, h, std::vector<uint8_t>(size_t(w) * h)};
    for (uint8_t& v : p.pixels) {
        // The unsigned product wraps modulo 2^32, which is well defined. The pixel takes the top
        // byte because the low bits of such a generator repeat after short periods.
        seed = seed * 1664525u + 1013904223u;
        v = uint8_t(seed >> 24);
    }
    return p;
}

// Samples d at each whole pixel and stores the results row by row as x, y pairs. At width 320,
// pixel (3, 2) lands at 2 * (2 * 320 + 3) = 1286 for x and 1287 for y.
FlowField FlowOf(int w, int h, const std::function<PlanePoint(double, double)>& d) {
    FlowField f{w, h, std::vector<float>(2 * size_t(w) * h)};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const PlanePoint v = d(x, y);
            f.d[2 * (size_t(y) * w + x)] = float(v.x);
            f.d[2 * (size_t(y) * w + x) + 1] = float(v.y);
        }
    }
    return f;
}

// Only one photo is probed; the others are read from the same directory. SkimagePhoto gives width
// 0 when it cannot read or decode the file.
bool ModuleAndPhotos() {
    std::string reason;
    return SetFlowThreads(0, reason) && SkimagePhoto("astronaut").width > 0;
}

// This is a macro because GTEST_SKIP returns from the function it stands in: inside a helper it
// would end the helper and let the test run on.
#define SKIP_WITHOUT_MODULE_AND_PHOTOS()                                                 \
    if (!ModuleAndPhotos())                                                              \
    GTEST_SKIP() << "the optical flow module (libopencv-video-dev) or skimage's photos " \
                    "(python3-skimage) are missing"

TEST(FlowMatch, PointsFollowAKnownFlowUnderTheMeshRules) {
    const int w = 320, h = 200;
    const GreyPicture before = Noise(w, h, 7);
    // An amplitude of 0.05 moves points by up to 16 px across and 10 px down. The forward flow
    // below is built from Truth and the backward one from Seen, its inverse, so following both
    // leads back to the start.
    const SmoothField field{w, h, 0.05};
    const struct {
        const char* name;
        std::function<PlanePoint(double, double)> forward, backward;
        std::function<PlanePoint(PlanePoint)> truth;
    } cases[] = {
        {"smooth field",
         [&](double x, double y) {
             const PlanePoint t = field.Truth({x, y});
             return PlanePoint{t.x - x, t.y - y};
         },
         [&](double x, double y) {
             const PlanePoint s = field.Seen({x, y});
             return PlanePoint{s.x - x, s.y - y};
         },
         [&](PlanePoint p) { return field.Truth(p); }},
        // A shift cannot move the borders: they keep their coordinate and slide along.
        {"shift",
         [](double, double) {
             return PlanePoint{4.5, -3};
         },
         [](double, double) {
             return PlanePoint{-4.5, 3};
         },
         [&](PlanePoint p) {
             // Border point (0, 100) is due at (0, 97): x stays, y takes the shift. Inner point
             // (40, 25) is due at (44.5, 22), a tie, so rounding either way is 0.5 off and still
             // within the 0.51 below.
             return PlanePoint{p.x == 0 || p.x == w ? p.x : p.x + 4.5,
                               p.y == 0 || p.y == h ? p.y : p.y - 3};
         }},
    };
    const Mesh mesh1 = EvenMesh(9, w, h);
    for (const auto& c : cases) {
        const FlowMatch m =
            MatchByFlow(before, FlowOf(w, h, c.forward), FlowOf(w, h, c.backward), mesh1, mesh1);
        // ASSERT leaves the whole test, so after a refused match neither its points nor the later
        // cases are checked.
        ASSERT_TRUE(m.matched) << c.name << ": " << m.reason;
        EXPECT_GT(m.agreementPercent, 95) << c.name;
        EXPECT_EQ(m.guessedPoints, 0) << c.name;
        for (int k = 0; k < 81; ++k) {
            const PlanePoint p{double(mesh1.points[k].x), double(mesh1.points[k].y)};
            const PlanePoint t = c.truth(p);
            // Mesh points are whole pixels: half a pixel of rounding in each coordinate.
            EXPECT_NEAR(m.mesh2.points[k].x, t.x, 0.51) << c.name << " point " << k;
            EXPECT_NEAR(m.mesh2.points[k].y, t.y, 0.51) << c.name << " point " << k;
        }
        EXPECT_TRUE(FoldedCells(m.mesh2).empty()) << c.name;
    }
}

TEST(FlowMatch, TheFlowAtAPointIsReadThroughAPlaneOfTrustedPixels) {
    // The flow grows across the window, only the pixels right of the point are trusted, and a
    // few trusted ones are wild: a plain median would read the middle of the trusted half.
    const int w = 101, h = 101, cx = 50, cy = 50, radius = 10;
    const FlowField flow = FlowOf(w, h, [](double x, double y) {
        // About one pixel in 23 is wild. The centre is not: 50 * 7 + 50 * 3 = 500 leaves 17 when
        // divided by 23.
        const bool wild = (int(x) * 7 + int(y) * 3) % 23 == 0;
        return wild ? PlanePoint{40, -40} : PlanePoint{0.3 * (x - 50) + 2, 0.2 * (y - 50) - 1};
    });
    FlowTrust trust{w, h, std::vector<uint8_t>(size_t(w) * h, 0), 100, 100};
    for (int y = 0; y < h; ++y)
        for (int x = cx; x < w; ++x) trust.trusted[size_t(y) * w + x] = 1;
    PlanePoint d;
    ASSERT_TRUE(FlowAround(flow, trust, cx, cy, radius, d));
    // At the centre both slopes vanish, leaving (2, -1). The median column of the trusted half, x
    // = 55, would give 0.3 * 5 + 2 = 3.5, far outside the tolerance.
    EXPECT_NEAR(d.x, 2, 0.05);
    EXPECT_NEAR(d.y, -1, 0.05);
    // Too little trusted in the window: no reading.
    for (int y = 0; y < h; ++y)
        for (int x = cx; x < w; ++x) trust.trusted[size_t(y) * w + x] = x == cx + 3;
    // The loop above leaves one trusted column, x = 53. A window reaching 10 pixels each way holds
    // 21 of its pixels among 441.
    EXPECT_FALSE(FlowAround(flow, trust, cx, cy, radius, d));
}

TEST(FlowMatch, PicturesThatDoNotAgreeAreRefusedWithAReason) {
    const int w = 200, h = 150;
    // These two cancel exactly, so a pair made of both returns to its start. Using shift twice
    // instead ends (8, 4) away from it.
    const auto shift = [](double, double) { return PlanePoint{4, 2}; };
    const auto back = [](double, double) { return PlanePoint{-4, -2}; };
    const struct {
        const char* name;
        GreyPicture before;
        FlowField forward, backward;
    } cases[] = {
        // Flat: any flow agrees there, so nothing is known.
        {"flat picture", GreyPicture{w, h, std::vector<uint8_t>(size_t(w) * h, 128)},
         FlowOf(w, h, shift), FlowOf(w, h, back)},
        // The way back goes on instead of returning.
        {"flows that do not return", Noise(w, h, 3), FlowOf(w, h, shift), FlowOf(w, h, shift)},
        // Everything leaves the picture.
        {"flow out of the picture", Noise(w, h, 5),
         FlowOf(w, h,
                [](double, double) {
                    // The picture is 200 wide, so even column 0 lands outside. The backward flow
                    // undoes the move exactly, which means a check of the round trip alone would
                    // not refuse this pair.
                    return PlanePoint{500, 0};
                }),
         FlowOf(w, h,
                [](double, double) {
                    return PlanePoint{-500, 0};
                })},
    };
    const Mesh mesh = EvenMesh(5, w, h);
    for (const auto& c : cases) {
        const FlowMatch m = MatchByFlow(c.before, c.forward, c.backward, mesh, mesh);
        EXPECT_FALSE(m.matched) << c.name;
        EXPECT_LT(m.agreementPercent, kMatchAgreementPercent) << c.name;
        // The wording is matched in two pieces so that the percentages in the message can change
        // without breaking the test.
        EXPECT_NE(m.reason.find("do not match well enough"), std::string::npos) << c.name;
        EXPECT_NE(m.reason.find("% is needed"), std::string::npos) << c.name;
    }
}

// The true positions of a 12 x 12 mesh under known warps of skimage's photos: within 1 px at
// the median and 3 px at the 95th percentile, no fold, and the halfway pictures agree better
// than with the mesh left alone. One photo and size a case, so that each stays short.
struct PhotoCase {
    const char* photo;
    int width;
    int height;
};

class KnownWarps : public ::testing::TestWithParam<PhotoCase> {};

TEST_P(KnownWarps, AreMatchedWithinAPixelAtTheMedian) {
    SKIP_WITHOUT_MODULE_AND_PHOTOS();
    const auto [photo, w, h] = GetParam();
    // The field keeps its default amplitude of 0.03, so points move by up to 19.2 px across at
    // width 640 and 57.6 px at 1920. The error limits below stay in pixels and do not grow with
    // the size.
    const KnownWarp pair = MakeKnownWarp(photo, w, h);
    const Mesh mesh = EvenMesh(12, w, h);
    const FlowMatch m = MatchPictures(pair.before, pair.after, mesh, mesh);
    ASSERT_TRUE(m.matched) << m.reason;
    const std::vector<double> errors = SortedErrors(pair.field, mesh, m.mesh2);
    EXPECT_LE(Percentile(errors, 50), 1.0);
    // With 144 points the nearest rank is ceil(136.8) = 137, so up to seven points may lie further
    // off than 3 px.
    EXPECT_LE(Percentile(errors, 95), 3.0);
    EXPECT_TRUE(FoldedCells(m.mesh2).empty());
    // Passing the same mesh twice scores the pair with no matching applied, the baseline that the
    // matched mesh has to beat by a clear margin.
    const double unmatched = HalfwaySsim(pair.before, pair.after, mesh, mesh);
    const double matched = HalfwaySsim(pair.before, pair.after, mesh, m.mesh2);
    EXPECT_GT(matched, unmatched + 0.02);
}

INSTANTIATE_TEST_SUITE_P(
    Photos, KnownWarps,
    ::testing::Values(PhotoCase{"astronaut", 640, 480}, PhotoCase{"chelsea", 640, 480},
                      PhotoCase{"coffee", 640, 480}, PhotoCase{"astronaut", 1920, 1080},
                      PhotoCase{"chelsea", 1920, 1080}, PhotoCase{"coffee", 1920, 1080}),
    [](const ::testing::TestParamInfo<PhotoCase>& c) {
        // GoogleTest accepts only letters, digits and underscores here, and names must be unique,
        // hence the size in each: astronaut_640x480.
        return std::string(c.param.photo) + "_" + std::to_string(c.param.width) + "x" +
               std::to_string(c.param.height);
    });

TEST(FlowMatch, TheBundledFaceAndCatAreRefused) {
    SKIP_WITHOUT_MODULE_AND_PHOTOS();
    const Bgr face = ReadPlainTga(SourcePath("samples/FACE.TGA"));
    const Bgr cat = ReadPlainTga(SourcePath("samples/CAT.TGA"));
    // ReadPlainTga returns an empty picture on failure. This stops the test before a mesh is built
    // over zero size, and the equal width then shows that the cat was read too.
    ASSERT_GT(face.width, 0);
    ASSERT_EQ(face.width, cat.width);
    const Mesh mesh = EvenMesh(12, face.width, face.height);
    const FlowMatch m =
        MatchPictures(GreyFromBgr(face.bytes.data(), face.width, face.height),
                      GreyFromBgr(cat.bytes.data(), cat.width, cat.height), mesh, mesh);
    EXPECT_FALSE(m.matched);
    EXPECT_LT(m.agreementPercent, 10);
}

TEST(HalfwayQuality, WarpsAndSsimAgreeWithTheirDefinitions) {
    const GreyPicture p = Noise(64, 48, 11);
    const Mesh even = EvenMesh(5, 64, 48);
    // A mesh onto itself gives the picture back, the right and bottom pixels too.
    EXPECT_EQ(WarpGrey(p, even, even).pixels, p.pixels);
    EXPECT_DOUBLE_EQ(MeanSsim(p, p), 1.0);
    // Moving one point carries the pixel under it.
    Mesh moved = even;
    // Index 12 is the middle of the 5 x 5 mesh, at (32, 24); it moves to (35, 22). In noise,
    // neighbouring pixels mostly differ, so a warp that is one pixel off is likely to show.
    moved.points[2 * 5 + 2] = {int16_t(even.points[12].x + 3), int16_t(even.points[12].y - 2)};
    const GreyPicture w = WarpGrey(p, even, moved);
    EXPECT_EQ(w.At(moved.points[12].x, moved.points[12].y),
              p.At(even.points[12].x, even.points[12].y));
    EXPECT_LT(MeanSsim(p, w), 1.0);
}

TEST(HalfwayQuality, SsimIsSkimagesSsim) {
    if (std::system("/usr/bin/python3 -c 'import skimage.metrics' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-skimage is missing";
    const int w = 83, h = 61;
    const GreyPicture a = Noise(w, h, 21);
    // b is three parts a and one part ramp, related to a but not equal. The largest sum, 3 * 255 +
    // 255 = 1020, divided by 4 is 255, so the cast loses nothing.
    GreyPicture b = a;
    for (size_t k = 0; k < b.pixels.size(); ++k)
        b.pixels[k] = uint8_t((b.pixels[k] * 3 + (k * 37) % 256) / 4);
    const std::string pa = ScratchPath("ssim_a.pgm"), pb = ScratchPath("ssim_b.pgm");
    // The cast gives both pairs the same type, which the braced list needs: a is const, b is not.
    for (auto [path, pic] :
         {std::pair{pa, &a}, std::pair{pb, static_cast<const GreyPicture*>(&b)}}) {
        // The stream closes at the end of each pass, so both files are complete on disk before
        // Python reads them.
        std::ofstream out(path, std::ios::binary);
        out << "P5\n" << w << " " << h << "\n255\n";
        out.write(reinterpret_cast<const char*>(pic->pixels.data()),
                  std::streamsize(pic->pixels.size()));
    }
    const std::string command =
        "/usr/bin/python3 -c \"import sys, numpy; from skimage.io import imread; from "
        "skimage.metrics import structural_similarity as s; "
        "print('%.12f' % s(imread(sys.argv[1]), imread(sys.argv[2]), data_range=255))\" " +
        pa + " " + pb;
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    // SSIM lies between -1 and 1, so -2 cannot be mistaken for a score.
    double theirs = -2;
    ASSERT_EQ(std::fscanf(pipe, "%lf", &theirs), 1);
    pclose(pipe);
    // Twelve decimals are printed, so rounding in the text stays far below this tolerance.
    EXPECT_NEAR(MeanSsim(a, b), theirs, 1e-9);
}

}  // namespace
