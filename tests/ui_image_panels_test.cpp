/*
 * Checks the image panels pixel by pixel, by giving each image pixel a value computed from its
 * position and working out which one a screen pixel must show. In the 256-colour tests SetUpScreen
 * comes first, because EncodeIndexRows takes the working size from settings; then the screen is
 * cleared, the panel drawn and the frame read back. The 16-colour tests read planar pixels instead
 * and check the reduction to eight grey levels, from the arithmetic through one row to a whole
 * dithered panel.
 */
#include "tests/ui_screen_fixture.h"
#include "ui/image_panels.h"

using namespace screen_test;

namespace {

// Codes run from 0 to 127; one step across changes the code by 1 and one step down by 3 (mod 128),
// so a panel shifted by one pixel gives other values.
int LeftCode(int x, int y) {
    return (x + 3 * y) % 128;
}
// Codes run from 20 to 116, so a right image pixel is never mistaken for the 0 of the cleared
// screen.
int RightCode(int x, int y) {
    return (5 * x + y) % 97 + 20;
}

// Coordinate-encoded display rows, so every panel pixel tells which image pixel it shows.
void EncodeIndexRows() {
    std::vector<uint8_t> row(static_cast<size_t>(settings.workWidth));
    for (int y = 0; y < settings.workHeight; ++y) {
        for (int x = 0; x < settings.workWidth; ++x) row[x] = static_cast<uint8_t>(LeftCode(x, y));
        WriteIndexRow(row.data(), y, 1);
        for (int x = 0; x < settings.workWidth; ++x) row[x] = static_cast<uint8_t>(RightCode(x, y));
        WriteIndexRow(row.data(), y, 2);
    }
}

void ClearScreen() {
    std::fill(platform::videoAdapter.frame.begin(), platform::videoAdapter.frame.end(), 0);
}

// The rectangle is in screen pixels, scaled from 640 layout units and truncated: at 800 wide the
// right panel starts at 330 x 1.25 = 412.5, so 412, and is 300 x 1.25 = 375 wide.
struct PanelCase {
    const char* name;
    const char* word;
    int zoom;
    int side;
    int originX, originY, columns, rows;
};

}  // namespace

TEST(ImagePanels, EveryPanelPixelShowsItsImagePixel) {
    const PanelCase cases[] = {
        {"800 left", "/800", Both, 1, 12, 12, 375, 375},
        {"800 right", "/800", Both, 2, 412, 12, 375, 375},
        {"1024 left", "/1024", Both, 1, 16, 16, 480, 480},
        {"640 right", "/640", Both, 2, 330, 10, 300, 300},
        {"1024 zoomed right", "/1024", RightOnly, 2, 16, 16, 992, 672},
        {"800 zoomed left", "/800", LeftOnly, 1, 12, 12, 775, 525},
    };
    for (const PanelCase& c : cases) {
        SetUpScreen(c.word);
        EncodeIndexRows();
        ClearScreen();
        int W = settings.workWidth, H = settings.workHeight;
        if (c.side == 1)
            DrawLeftImage(W, H, 256, settings.screenWidth, c.zoom);
        else
            DrawRightImage(W, H, 256, settings.screenWidth, c.zoom);
        float f = settings.screenWidth / 640.0f;
        // Image pixels per screen pixel: with a 320-pixel image at 800 wide, 320 / 375 = 0.853, so
        // the last panel column, 374, shows image column trunc(319.1) = 319 and the lookup stays
        // inside the image.
        float sx = c.zoom == Both ? W / (300.0f * f) : W / (620.0f * f);
        float sy = c.zoom == Both ? H / (300.0f * f) : H / (420.0f * f);
        const int sw = settings.screenWidth, sh = sw * 3 / 4;
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x) {
                int i = x - c.originX, r = y - c.originY;
                bool in = i >= 0 && i < c.columns && r >= 0 && r < c.rows;
                int expected = 0;
                if (in) {
                    int ix = static_cast<int>(sx * i), iy = static_cast<int>(sy * r);
                    expected = c.side == 1 ? LeftCode(ix, iy) : RightCode(ix, iy);
                }
                ASSERT_EQ(*platform::FramePixel(x, y), expected)
                    << c.name << " at " << x << "," << y;
            }
        EXPECT_FLOAT_EQ(panelScale.x, W / 300.0f) << c.name;
        EXPECT_FLOAT_EQ(panelScale.y, H / 300.0f) << c.name;
    }
}

TEST(ImagePanels, RedrawRightRegionCoversOnlyItsRectangle) {
    SetUpScreen("/800");
    EncodeIndexRows();
    ClearScreen();
    int W = settings.workWidth, H = settings.workHeight;
    DrawRightImage(W, H, 256, 800, Both);
    // The full panel is the reference: inside the rectangle the partial redraw must match it, and
    // outside the screen must stay 0.
    std::vector<uint8_t> full = ScreenIndexes();
    ClearScreen();
    // x2 lies beyond the image's right edge: the redraw stops at the panel's edge.
    RedrawRightRegion(W, H, 256, 800, Both, 40, 30, 400, 100);
    // 40 x 300 / 320 x 1.25 = 46.875, ...; 100 x 300 / 200 x 1.25 = 187.5, and panel row 187
    // still shows image row trunc(187 x 200 / 375) = 99, inside the rectangle.
    const int X1 = 46, X2 = 375, Y1 = 56, Y2 = 188;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            int i = x - 412, r = y - 12;
            bool in = i >= X1 && i < X2 && r >= Y1 && r < Y2;
            ASSERT_EQ(*platform::FramePixel(x, y), in ? full[y * 800 + x] : 0) << x << "," << y;
        }
    // In the 16-colour mode it changes nothing.
    SetUpScreen("/640-16");
    DrawMainScreen();
    std::vector<uint8_t> before = ScreenIndexes();
    RedrawRightRegion(W, H, 16, 640, Both, 0, 0, 320, 200);
    EXPECT_EQ(FirstDifference(ScreenIndexes(), before), "");
}

TEST(ImagePanels, GreyLevelsAndErrors) {
    struct Case {
        int grey, level, error;
    } cases[] = {{255, 7, 31}, {224, 7, 0}, {223, 6, 31}, {0, 0, 0},
                 {31, 0, 31},  {32, 1, 0},  {128, 4, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(GreyLevel(c.grey), c.level) << "grey " << c.grey;
        EXPECT_EQ(GreyError(c.grey), c.error) << "grey " << c.grey;
    }
    // The table's errors are remainders of 32, as in 223 = 6 x 32 + 31; the loop checks that every
    // grey keeps its error within 0 to 31.
    for (int g = 0; g < 256; ++g) {
        EXPECT_GE(GreyError(g), 0) << g;
        EXPECT_LE(GreyError(g), 31) << g;
        EXPECT_EQ(GreyLevel(g), g / 32) << g;
    }
}

TEST(ImagePanels, PlanarRowPlacesEveryPixel) {
    struct Case {
        const char* name;
        int side, zoom, firstX, last;  // pixels 0..last of the row are shown at firstX + i
    } cases[] = {{"left", 1, 0, 11, 298}, {"right", 2, 0, 331, 297}, {"zoomed", 2, 1, 11, 618}};
    for (const auto& c : cases) {
        SetUpScreen("/640-16");
        std::vector<uint8_t> levels(620);
        // The i / 7 term breaks the 8-pixel period of i * 3 % 8, so a row shifted by a whole
        // planar byte would not match. Levels stay below 8, so the background 9 marks untouched
        // pixels.
        for (int i = 0; i < 620; ++i) levels[i] = static_cast<uint8_t>((i * 3 + i / 7) % 8);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) platform::SetPlanarPixel(x, y, 9);
        PutPlanarRow(levels.data(), 37, c.side, c.zoom);
        // Bits 0 to 3 select the four planes, so 15 means that later writes reach all of them
        // again.
        EXPECT_EQ(platform::videoAdapter.mapMask, 15) << c.name;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                int i = x - c.firstX;
                int expected = y == 47 && i >= 0 && i <= c.last ? levels[i] : 9;
                ASSERT_EQ(platform::PlanarPixel(x, y), expected)
                    << c.name << " at " << x << "," << y;
            }
    }
}

// Uniform images: 224 has no error, so every shown pixel is level 7; 223 spreads its errors
// and mostly rounds up to 7 with some 6s, never anything else.
TEST(ImagePanels, ErrorDiffusionOfUniformGreys) {
    for (int grey : {224, 223, 255, 0}) {
        SetUpScreen("/640-16");
        std::vector<uint8_t> row(320 * 3, static_cast<uint8_t>(grey));
        for (int y = 0; y < 400; ++y) WriteRgbRow(row.data(), 0, y, 320);
        DrawLeftImage(320, 200, 16, 640, Both);
        int sevens = 0, sixes = 0;
        for (int r = 0; r < 300; ++r)
            for (int i = 0; i <= 298; ++i) {
                int c = platform::PlanarPixel(11 + i, 10 + r);
                // 255 leaves an error of 31 at each pixel, but 7 is the top level, so the carried
                // error must not push it to 8.
                if (grey == 224 || grey == 255) {
                    ASSERT_EQ(c, 7) << grey << " at " << i << "," << r;
                } else if (grey == 0) {
                    ASSERT_EQ(c, 0) << i << "," << r;
                } else {
                    ASSERT_TRUE(c == 6 || c == 7) << i << "," << r;
                    (c == 7 ? sevens : sixes)++;
                }
            }
        if (grey == 223) {
            EXPECT_GT(sixes, 0);
            EXPECT_GT(sevens, sixes);
        }
    }
}
