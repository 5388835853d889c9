/*
 * Checks that overlays drawn by inverting pixel indexes can be removed by drawing them again, and
 * that mesh colour lives in the palette alone. For each screen mode, a test sets up a fresh main
 * screen, takes a snapshot of its indexes, draws through the shared screen and settings, and
 * compares later snapshots with the first. The order of calls matters, since each drawing toggles
 * what is already on the screen. Lower bounds on changed pixels keep a test from passing when
 * nothing was drawn.
 */
#include "platform/screen_hooks.h"
#include "tests/ui_screen_fixture.h"
#include "ui/image_panels.h"
#include "ui/mesh_overlay.h"
#include "ui/palette.h"

using namespace screen_test;

namespace {

// Takes the panel's left edge in layout units; the frame spans 300 units each way, so x1 = 10
// gives columns 10 and 309 before scaling to pixels.
bool OnOutline(int x, int y, int x1) {
    int X1 = LayoutToPixel(x1), X2 = LayoutToPixel(x1 + 299), Y1 = LayoutToPixel(10),
        Y2 = LayoutToPixel(309);
    bool vertical = (x == X1 || x == X2) && y >= Y1 && y <= Y2;
    bool horizontal = (y == Y1 || y == Y2) && x >= X1 && x <= X2;
    return vertical || horizontal;
}

// Subtracting from the highest index flips every index bit, so applying it twice gives c back: 3
// becomes 252 and then 3 again, or 12 and then 3 with 16 colours.
int Complement(int c) {
    return (settings.mode256 ? 255 : 15) - c;
}

}  // namespace

// A mesh drawn a second time restores every pixel, crossings included; the panel outline is
// drawn plainly and stays.
TEST(MeshOverlay, DrawingTwiceRestoresEveryPixelInEveryMode) {
    for (const ModeCase& m : kModes) {
        SetUpScreen(m.word);
        DrawMainScreen();
        std::vector<uint8_t> withMesh = ScreenIndexes();
        // The main screen already shows both meshes, so this pair of calls erases them.
        DrawLeftMesh();
        DrawRightMesh();
        std::vector<uint8_t> erased = ScreenIndexes();
        int W = settings.workWidth, H = settings.workHeight;
        // Painting the images afresh gives a reference that does not depend on the erasing under
        // test.
        DrawLeftImage(W, H, settings.colorCount, settings.screenWidth, Both);
        DrawRightImage(W, H, settings.colorCount, settings.screenWidth, Both);
        std::vector<uint8_t> imagesOnly = ScreenIndexes();
        int differing = 0;
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x) {
                size_t k = static_cast<size_t>(y) * m.width + x;
                if (OnOutline(x, y, 10) || OnOutline(x, y, 330)) continue;
                ASSERT_EQ(erased[k], imagesOnly[k]) << m.name << " at " << x << "," << y;
                if (withMesh[k] != imagesOnly[k]) {
                    ++differing;
                    // A mesh pixel is an image pixel complemented: always a mesh-colour index.
                    ASSERT_EQ(withMesh[k], Complement(imagesOnly[k]))
                        << m.name << " at " << x << "," << y;
                }
            }
        EXPECT_GT(differing, 2000) << m.name;
        // The meshes are off at this point: the first pair draws them, the second takes them away
        // again.
        DrawLeftMesh();
        DrawRightMesh();
        DrawLeftMesh();
        DrawRightMesh();
        EXPECT_EQ(FirstDifference(ScreenIndexes(), erased), "") << m.name;
    }
}

TEST(MeshOverlay, PolylineKeepsItsFirstPixelAndComplementsJoints) {
    for (const ModeCase& m : kModes) {
        SetUpScreen(m.word);
        DrawMainScreen();
        std::vector<uint8_t> before = ScreenIndexes();
        // Reads the index at a layout position. The 256-colour modes scale and truncate, so a
        // factor of 1.25 would take 41 to 51; otherwise layout units are pixels.
        auto at = [&](const std::vector<uint8_t>& s, int lx, int ly) {
            int x = settings.mode256 ? static_cast<int>(LayoutFactor() * lx) : lx;
            int y = settings.mode256 ? static_cast<int>(LayoutFactor() * ly) : ly;
            return static_cast<int>(s[static_cast<size_t>(y) * m.width + x]);
        };
        // Sets the start of the polyline; each segment then continues from the end of the one
        // before.
        platform::GfxMoveTo(40, 340);
        XorMeshSegment(90, 340);
        XorMeshSegment(90, 390);
        XorMeshSegment(140, 395);
        std::vector<uint8_t> once = ScreenIndexes();
        EXPECT_EQ(at(once, 40, 340), at(before, 40, 340)) << m.name << " first pixel";
        // (90, 340) and (90, 390) are joints. If both adjoining segments inverted them, the two
        // changes would cancel and the old index would show.
        for (auto p : {std::pair{41, 340}, {65, 340}, {90, 340}, {90, 365}, {90, 390}, {140, 395}})
            EXPECT_EQ(at(once, p.first, p.second), Complement(at(before, p.first, p.second)))
                << m.name << " at " << p.first << "," << p.second;
        // The pen was left at (140, 395), so it must go back before the same path can be retraced.
        platform::GfxMoveTo(40, 340);
        XorMeshSegment(90, 340);
        XorMeshSegment(90, 390);
        XorMeshSegment(140, 395);
        EXPECT_EQ(FirstDifference(ScreenIndexes(), before), "") << m.name;
        XorLine(200, 330, 230, 470);
        XorLine(200, 330, 230, 470);
        EXPECT_EQ(FirstDifference(ScreenIndexes(), before), "") << m.name << " XorLine";
    }
}

TEST(MeshOverlay, PointerDrawnTwiceRestoresTheScreen) {
    for (const ModeCase& m : kModes) {
        SetUpScreen(m.word);
        DrawMainScreen();
        std::vector<uint8_t> before = ScreenIndexes();
        for (auto p : {std::pair{100, 100}, {0, 0}, {636, 476}, {330, 12}}) {
            XorPointerImage(p.first, p.second);
            std::vector<uint8_t> drawn = ScreenIndexes();
            EXPECT_NE(FirstDifference(drawn, before), "") << m.name;
            // Probes one pixel inside the pointer image. For (636, 476) the probe is layout point
            // (644, 480), so the bounds check skips it where that falls off the screen.
            int x = LayoutToPixel(p.first + 8), y = LayoutToPixel(p.second + 4);
            if (x < m.width && y < m.height) {
                size_t k = static_cast<size_t>(y) * m.width + x;
                EXPECT_EQ(drawn[k], before[k] ^ uiColors.pointer) << m.name;
            }
            XorPointerImage(p.first, p.second);
            EXPECT_EQ(FirstDifference(ScreenIndexes(), before), "")
                << m.name << " at " << p.first << "," << p.second;
        }
    }
}

// A visible mesh takes a new colour from the palette alone; image and interface colours stay.
TEST(MeshOverlay, NewMeshColourShowsWithoutRedraw) {
    for (const ModeCase& m : kModes) {
        SetUpScreen(m.word);
        DrawMainScreen();
        std::vector<uint8_t> indexes = ScreenIndexes();
        std::vector<uint32_t> red, blue;
        int w = 0, h = 0;
        ASSERT_TRUE(platform::HookedCapture(red, w, h));
        settings.meshColor = 4;  // cyan
        LoadPalette();
        ASSERT_TRUE(platform::HookedCapture(blue, w, h));
        // Equal indexes show that the colour change below comes from the palette, not from
        // redrawing.
        EXPECT_EQ(FirstDifference(ScreenIndexes(), indexes), "") << m.name;
        int meshPixels = 0;
        // Indexes from here up must show the mesh colour; 63, or 7 with 16 colours, is the last
        // that must keep its own.
        int firstMesh = settings.mode256 ? 64 : 8;
        for (size_t k = 0; k < indexes.size(); ++k) {
            if (indexes[k] >= firstMesh) {
                ++meshPixels;
                ASSERT_EQ(red[k], 0xFF0000u) << m.name << " pixel " << k;
                ASSERT_EQ(blue[k], 0x00FFFFu) << m.name << " pixel " << k;
            } else {
                ASSERT_EQ(blue[k], red[k]) << m.name << " pixel " << k;
            }
        }
        EXPECT_GT(meshPixels, 2000) << m.name;
    }
}
