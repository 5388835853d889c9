// The real program, driven by a script at 640x480: the switch to warp-only mode, a line
// inserted and a point dragged with the warped view following, "Show Spline" and back, and a
// frame run.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/png_file.h"
#include "process_runner.h"

namespace {

struct Shot {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

Shot Load(const std::string& path) {
    Shot s;
    EXPECT_TRUE(platform::ReadPng(path, s.pixels, s.width, s.height)) << path;
    return s;
}

// Panel pixels (10..309 and 330..629 across, 10..309 down at 640x480), left against right.
int PanelDifferences(const Shot& s) {
    int n = 0;
    for (int y = 10; y <= 309; ++y)
        for (int x = 10; x <= 309; ++x) n += s.At(x, y) != s.At(x + 320, y);
    return n;
}

int RegionDifferences(const Shot& a, const Shot& b, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += a.At(x, y) != b.At(x, y);
    return n;
}

}  // namespace

TEST(ViewsProcess, WarpModeDragSplineAndFrameRun) {
    ProcessOptions options;
    options.args = {SourcePath("samples/FACE.TGA"), SourcePath("samples/CAT.TGA"), "/640"};
    // Before every shot the pointer goes to a corner of plain face, so that shots compare.
    options.script =
        "move 630 470\n"
        "shot morph.png\n"
        "click 455 378\n"  // "Warp"
        "move 630 470\n"
        "shot warp.png\n"
        "click 5 160 right\n"  // a row through the middle, from the left panel's margin
        "click 160 5 right\n"  // and a column
        "move 630 470\n"
        "shot lines.png\n"
        "move 480 160\n"  // the new interior point in the right panel
        "press left\n"
        "move 490 168\n"
        "move 500 175\n"
        "release\n"
        "move 630 470\n"
        "shot dragged.png\n"
        "click 455 403\n"  // "Show Spline"
        "shot spline.png\n"
        "press left\n"
        "release\n"
        "move 630 470\n"
        "shot after_spline.png\n"
        "click 18 383\n"  // "Kivo!"
        "click 95 383\n"  // "Quit"
        "key Y\n";
    std::string dir = MakeTempDir();
    options.workDir = dir;
    ProcessResult r = RunTarvik(options);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;

    Shot morph = Load(dir + "/morph.png"), warp = Load(dir + "/warp.png"),
         lines = Load(dir + "/lines.png");
    Shot dragged = Load(dir + "/dragged.png"), spline = Load(dir + "/spline.png");
    Shot afterSpline = Load(dir + "/after_spline.png");
    ASSERT_EQ(warp.width, 640);

    // Morphing shows the second image; warp-only mode with equal meshes shows the first image
    // in both panels, overlays included.
    EXPECT_GT(PanelDifferences(morph), 10000);
    EXPECT_EQ(PanelDifferences(warp), 0);
    EXPECT_EQ(PanelDifferences(lines), 0) << "the lines went into both meshes";
    EXPECT_GT(RegionDifferences(warp, lines, 10, 10, 629, 309), 0) << "the lines are drawn";

    // The dragged point moves the right panel's picture around it, not the left panel.
    EXPECT_GT(RegionDifferences(lines, dragged, 400, 90, 560, 240), 1000);
    EXPECT_EQ(RegionDifferences(lines, dragged, 10, 10, 309, 309), 0);

    // "Show Spline" shows something else while the button is up, and everything comes back.
    EXPECT_GT(RegionDifferences(dragged, spline, 10, 10, 629, 309), 0);
    EXPECT_EQ(RegionDifferences(dragged, afterSpline, 0, 0, 639, 479), 0);

    // The frame run of warp-only mode went through.
    EXPECT_TRUE(std::filesystem::exists(dir + "/KIVO0001.tga"));
    EXPECT_TRUE(std::filesystem::exists(dir + "/KIVO0020.tga"));
}
