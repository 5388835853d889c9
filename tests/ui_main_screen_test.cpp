/*
 * Checks the button tables, the frame panel and the zoom screens through the program's global
 * settings and the drawn screen. FillButtonGroups turns the current warp mode into a label, so it
 * has to run again after the mode changes. The drawing tests set up a mode, draw the main screen,
 * change one thing and compare the result with a snapshot or with a full redraw.
 */
#include <cstring>

#include "tests/ui_screen_fixture.h"
#include "ui/palette.h"

using namespace screen_test;

TEST(MainScreen, ButtonGroupsHoldTheirLabelsAndPlaces) {
    struct Row {
        int index;
        const char* label;
        int x, y;
    } main[] = {
        {0, "Preview", 150, 375},     {1, "Load", 13, 350},          {2, "Save", 90, 350},
        {3, "Kivo!", 13, 375},        {4, "Quit", 90, 375},          {5, "Zoom 1", 13, 400},
        {6, "Zoom 2", 13, 425},       {7, "Copy 1->2", 108, 400},    {8, "Copy 2->1", 108, 425},
        {9, "Swap 1&2", 108, 450},    {10, "Options", 450, 345},     {11, "Warp", 450, 370},
        {12, "New", 150, 350},        {13, "Show Spline", 450, 395}, {14, "Redraw", 550, 345},
        {15, "Mesh Color", 450, 420}, {16, "Oops!", 13, 450},
    };
    settings.warpMode = 0;
    FillButtonGroups();
    // A fatal check, so that the loop does not go on to read slots up to 16 of a shorter group.
    ASSERT_EQ(mainButtons.count, 17);
    for (const Row& r : main) {
        EXPECT_STREQ(mainButtons.label[r.index], r.label) << r.index;
        EXPECT_EQ(mainButtons.x[r.index], r.x) << r.label;
        EXPECT_EQ(mainButtons.y[r.index], r.y) << r.label;
    }
    settings.warpMode = 1;
    EXPECT_STREQ(mainButtons.label[11], "Warp") << "changes only when the groups are filled again";
    FillButtonGroups();
    EXPECT_STREQ(mainButtons.label[11], "Morph");
    // The settings are shared by the tests, so the mode is put back; the groups keep the contents
    // of the fill in warp mode 1.
    settings.warpMode = 0;
    struct Zoom {
        const ButtonGroup* group;
        const char* labels[3];
        int xs[3];
        int y;
    } zooms[] = {
        {&zoomLeftButtons, {"UnZoom", "Zoom Right", "Show Spline"}, {13, 115, 245}, 440},
        {&zoomRightButtons, {"UnZoom", "Zoom Left", "Show Spline"}, {13, 115, 245}, 440},
        {&optionsButtons, {"Output directory...", "Okay", "Cancel"}, {150, 360, 432}, -1},
    };
    for (const Zoom& z : zooms) {
        ASSERT_EQ(z.group->count, 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_STREQ(z.group->label[i], z.labels[i]);
            EXPECT_EQ(z.group->x[i], z.xs[i]) << z.labels[i];
        }
    }
    EXPECT_EQ(optionsButtons.y[0], 320);
    EXPECT_EQ(optionsButtons.y[1], 350);
    EXPECT_EQ(optionsButtons.y[2], 350);
}

// A changed frame-panel value, refilled and rewritten in place, looks as a fresh screen with it.
TEST(MainScreen, FramePanelValueRefreshMatchesAFreshScreen) {
    for (const ModeCase& m : kModes) {
        for (int row = 0; row < kFramePanelRows; ++row) {
            SetUpScreen(m.word);
            DrawMainScreen();
            std::vector<uint8_t> before = ScreenIndexes();
            // In the order of the panel's rows, so that row picks the same value here and in
            // ShowFramePanelValue.
            int16_t* fields[5] = {&settings.frames.totalFrames, &settings.frames.startFrame,
                                  &settings.frames.endFrame, &settings.frames.fadeMidpoint,
                                  &settings.frames.warpMidpoint};
            *fields[row] = 1234;
            ShowFramePanelValue(row);
            std::vector<uint8_t> refreshed = ScreenIndexes();
            // Without this check, a refresh and a full redraw that both ignored 1234 would agree
            // and pass below.
            EXPECT_NE(FirstDifference(refreshed, before), "") << m.name << " row " << row;
            DrawMainScreen();
            EXPECT_EQ(FirstDifference(ScreenIndexes(), refreshed), "") << m.name << " row " << row;
        }
    }
}

// The zoom screen sets the zoom state and keeps the palette and layout window it finds.
TEST(MainScreen, ZoomKeepsPaletteAndWindow) {
    SetUpScreen("/1024");
    DrawMainScreen();
    uint8_t dac[256][3];
    std::memcpy(dac, platform::videoAdapter.dac.rgb, sizeof dac);
    settings.meshColor = 2;  // not loaded: the zoom screen must not load the palette
    ZoomTo(1);
    EXPECT_EQ(settings.zoomState, LeftOnly);
    EXPECT_EQ(std::memcmp(dac, platform::videoAdapter.dac.rgb, sizeof dac), 0);
    // The window is still 640 layout units across: 640 x 1.6 = 1024.
    EXPECT_EQ(platform::GfxWindowToPixelX(640), 1024);
    ZoomTo(2);
    EXPECT_EQ(settings.zoomState, RightOnly);
    // The zoomed image fills 992 x 672 pixels from (16, 16); beside it the face colour.
    EXPECT_EQ(*platform::FramePixel(1020, 700), uiColors.face);
    int image = 0;
    // Row 400 crosses the image, which spans rows 16 to 687; at most 91 of its 992 pixels may have
    // an index of 64 or more.
    for (int x = 16; x < 16 + 992; ++x) image += *platform::FramePixel(x, 400) < 64;
    EXPECT_GT(image, 900);
}
