/*
 * Checks the arithmetic that fits an emulated screen into a window, with plain numbers and no
 * window opened. The steps follow the path of a picture: choose the window's size for a mode,
 * place it in the usable area, lay the picture out in the drawable, map a pointer position back to
 * an emulated pixel, and average pixels when the picture is shrunk. Sizes and positions are whole
 * numbers, so the tables pin down the rounding as well as the fit. Most cases carry a name that is
 * printed on failure.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window_fit.h"

using platform::WindowRect;

// A mode that fits is enlarged by the largest whole factor: 320x200 on 1366x768 allows 4.26 across
// and 3.84 down, so 3 gives 960x600. One that doesn't fit is shrunk by the tighter side and
// truncated: 740 x 1024 / 768 = 986.67 becomes 986.
TEST(WindowFit, SizeOfANewWindow) {
    const struct {
        const char* name;
        int modeW, modeH, areaW, areaH;
        int w, h;
    } cases[] = {
        {"640 doubled on 1280x1024", 640, 480, 1280, 1024, 1280, 960},
        {"640 not doubled when the height lacks one row", 640, 480, 1280, 959, 640, 480},
        {"1024 one to one", 1024, 768, 1280, 1024, 1024, 768},
        {"1024 on a 1366x768 laptop with a panel: height-bound", 1024, 768, 1366, 740, 986, 740},
        {"1024 on 1024x600", 1024, 768, 1024, 600, 800, 600},
        {"1024 on a narrow area: width-bound", 1024, 768, 700, 1000, 700, 525},
        {"320x200 enlarged three times", 320, 200, 1366, 768, 960, 600},
        {"exactly the area", 800, 600, 800, 600, 800, 600},
    };
    for (const auto& c : cases) {
        WindowRect r = platform::WindowSizeFor(c.modeW, c.modeH, c.areaW, c.areaH);
        EXPECT_EQ(r.w, c.w) << c.name;
        EXPECT_EQ(r.h, c.h) << c.name;
    }
}

// The leftover space is halved and added to the area's own origin, so x on the second screen is
// 1920 + (1024 - 800) / 2 = 2032. A window wider than its area would get a negative offset, (300 -
// 400) / 2 = -50; the expected corner stays at the area's instead.
TEST(WindowFit, PlacedCentredAndInsideTheArea) {
    const struct {
        const char* name;
        WindowRect area;
        int w, h;
        WindowRect want;
    } cases[] = {
        {"centred", {0, 0, 1280, 1024}, 1280, 960, {0, 32, 1280, 960}},
        {"on a second screen right of the first",
         {1920, 0, 1024, 768},
         800,
         600,
         {2032, 84, 800, 600}},
        {"below a top panel", {0, 28, 1366, 740}, 986, 740, {190, 28, 986, 740}},
        {"odd remainder rounds toward the top-left", {0, 0, 101, 101}, 50, 50, {25, 25, 50, 50}},
        {"larger than the area: its corner on the area's",
         {10, 20, 300, 200},
         400,
         300,
         {10, 20, 400, 300}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::PlaceWindow(c.area, c.w, c.h), c.want) << c.name;
}

// Unlike the window's size, the picture's scale need not be a whole number. 1024x768 in 500x400 is
// bound by width: 500 x 768 / 1024 = 375 rows, and the 25 left over put 12 above, the odd one
// going below.
TEST(WindowFit, ViewportKeepsTheAspect) {
    const struct {
        const char* name;
        int modeW, modeH, outW, outH;
        WindowRect want;
    } cases[] = {
        {"fills an exact multiple", 640, 480, 1280, 960, {0, 0, 1280, 960}},
        {"320x200 in a 4:3 window: bars above and below", 320, 200, 1280, 960, {0, 80, 1280, 800}},
        {"a wide window: bars left and right", 640, 480, 1000, 480, {180, 0, 640, 480}},
        {"user-shrunk", 1024, 768, 500, 400, {0, 12, 500, 375}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::ScreenViewport(c.modeW, c.modeH, c.outW, c.outH), c.want) << c.name;
}

// The expected pixel is trunc((x - view.x + 0.5) x modeW / view.w), held within the mode. At the
// last pixel of the 800-wide view, 799.5 x 1.28 = 1023.36 gives 1023; positions on a bar read the
// nearest edge.
TEST(WindowFit, PointerReadsThePixelUnderItsCentre) {
    const struct {
        const char* name;
        WindowRect view;
        int modeW, modeH, x, y, px, py;
    } cases[] = {
        {"one to one", {0, 0, 640, 480}, 640, 480, 639, 479, 639, 479},
        {"doubled: both halves of a block", {0, 0, 1280, 960}, 640, 480, 3, 2, 1, 1},
        {"doubled, last pixel", {0, 0, 1280, 960}, 640, 480, 1279, 959, 639, 479},
        {"1.28 down: 2.5 x 1.28 = 3.2", {0, 0, 800, 600}, 1024, 768, 2, 2, 3, 3},
        {"1.28 down, last pixel", {0, 0, 800, 600}, 1024, 768, 799, 599, 1023, 767},
        {"over the bar above: first row", {0, 80, 1280, 800}, 320, 200, 10, 3, 2, 0},
        {"over the bar below: last row", {0, 80, 1280, 800}, 320, 200, 10, 959, 2, 199},
        {"left of a centred view", {180, 0, 640, 480}, 640, 480, 0, 10, 0, 10},
        {"right of it", {180, 0, 640, 480}, 640, 480, 999, 10, 639, 10},
    };
    for (const auto& c : cases) {
        // No case expects -1, so an output left unwritten fails.
        int px = -1, py = -1;
        platform::DrawableToScreen(c.view, c.modeW, c.modeH, c.x, c.y, px, py);
        EXPECT_EQ(px, c.px) << c.name;
        EXPECT_EQ(py, c.py) << c.name;
    }
}

// Every window pixel of a view maps to a pixel of the screen, in order, and every screen pixel
// is reached when the view is at least as large: no pixel the user sees is out of reach.
TEST(WindowFit, EnlargedViewsReachEveryPixelInOrder) {
    for (int viewW : {640, 641, 700, 999, 1280, 1333}) {
        WindowRect view{0, 0, viewW, 480};
        // Starting one below column 0 and rising by at most one per step, the walk can end on 639
        // only after passing through every column.
        int last = -1;
        for (int x = 0; x < viewW; ++x) {
            int px = 0, py = 0;
            platform::DrawableToScreen(view, 640, 480, x, 0, px, py);
            ASSERT_TRUE(px == last || px == last + 1) << "view " << viewW << " x " << x;
            last = px;
        }
        EXPECT_EQ(last, 639) << viewW;
    }
}

TEST(WindowFit, ShrinkAveragesByCoveredArea) {
    // 3x2 to 2x1: each destination pixel covers 1.5 columns and both rows.
    const std::vector<uint32_t> src = {0x000000, 0xFF0000, 0x00FF00,  //
                                       0x0000FF, 0xFFFFFF, 0x303030};
    // The fill has a nonzero top byte, which neither expected colour has, so a pixel that was not
    // written shows up.
    std::vector<uint32_t> dst(2, 0xDEADBEEF);
    platform::ScreenShrinker s;
    s.Shrink(src.data(), 3, 2, dst.data(), 2, 1);
    // Left: (1 x p00 + 0.5 x p01 + 1 x p10 + 0.5 x p11) / 3, per channel, rounded.
    // red (0 + 127.5 + 0 + 127.5) / 3 = 85, green (0 + 0 + 0 + 127.5) / 3 = 42.5 -> 43,
    // blue (0 + 0 + 255 + 127.5) / 3 = 127.5 -> 128.
    EXPECT_EQ(dst[0], 0x552B80u);
    // Right: (0.5 p01 + 1 p02 + 0.5 p11 + 1 p12) / 3:
    // red (127.5 + 0 + 127.5 + 48) / 3 = 101, green (0 + 255 + 127.5 + 48) / 3 = 143.5 -> 144,
    // blue (0 + 0 + 127.5 + 48) / 3 = 58.5 -> 59.
    EXPECT_EQ(dst[1], 0x65903Bu);

    // The same size copies; a flat colour stays flat at any ratio (sizes reused and changed).
    std::vector<uint32_t> same(6);
    s.Shrink(src.data(), 3, 2, same.data(), 3, 2);
    EXPECT_EQ(same, src);
    // The ratios 3.7 and 23 / 7 split source pixels in both directions; the weights must still add
    // up to the divisor, or rounding would shift a channel of the flat colour.
    std::vector<uint32_t> flat(37 * 23, 0x123456), small(10 * 7);
    s.Shrink(flat.data(), 37, 23, small.data(), 10, 7);
    for (uint32_t p : small) ASSERT_EQ(p, 0x123456u);
}
