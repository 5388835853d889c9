/*
 * Checks how a screen mode is chosen and what follows from it, on an emulated video adapter with a
 * headless backend. The mode tests configure the adapter with a list of VESA modes, call
 * SetVideoMode with an option word and compare the global settings and the adapter state with
 * expected values. Palette, banked-window, layout and font tests then cover what depends on the
 * mode or the screen width. Settings and adapter are shared globals, so a test has to set the
 * fields it relies on before the call it checks.
 */
#include <cstdio>

#include "base/text_mode.h"
#include "image/colour_reduction.h"
#include "tests/ui_screen_fixture.h"
#include "ui/palette.h"

using namespace screen_test;

namespace {

// Resets the settings together with the adapter, so a mode chosen by an earlier case cannot
// satisfy the next one's checks. Whatever a test sets in settings must come after this call, or it
// is lost.
void FreshAdapter(const std::vector<int>& vesa, bool windows = true) {
    platform::ResetEmulatedPc();
    platform::SetBackend(platform::CreateHeadlessBackend(windows));
    platform::ConfigureVideoAdapter(vesa, 64);
    settings = Settings{};
}

}  // namespace

// A known option word asks for one exact mode, while an empty or unknown word such as "/X" takes
// the largest mode the adapter lists. With 0x101 and 0x103 listed the automatic choice is 800x600;
// with an empty list it is 640x480 in 16 colours.
TEST(VideoModes, OptionWordsAndAutomaticChoice) {
    struct Case {
        const char* name;
        std::vector<int> vesa;
        const char* word;
        VideoMode mode;
        int width;
        int colours;
        int mode256;
        int adapterMode;
    } cases[] = {
        {"/1024", {0x101, 0x103, 0x105}, "/1024", VideoMode::Mode1024x768x256, 1024, 256, 1, 0x105},
        {"/800", {0x101, 0x103, 0x105}, "/800", VideoMode::Mode800x600x256, 800, 256, 1, 0x103},
        {"/640", {0x101, 0x103, 0x105}, "/640", VideoMode::Mode640x480x256, 640, 256, 1, 0x101},
        {"/640-16", {0x101, 0x103, 0x105}, "/640-16", VideoMode::Mode640x480x16, 640, 16, 0, 0x12},
        {"auto, all", {0x101, 0x103, 0x105}, "", VideoMode::Mode1024x768x256, 1024, 256, 1, 0x105},
        {"auto, 101 103", {0x101, 0x103}, "", VideoMode::Mode800x600x256, 800, 256, 1, 0x103},
        {"auto, 101", {0x101}, "/X", VideoMode::Mode640x480x256, 640, 256, 1, 0x101},
        {"auto, VGA only", {}, "", VideoMode::Mode640x480x16, 640, 16, 0, 0x12},
    };
    for (const Case& c : cases) {
        FreshAdapter(c.vesa);
        SetVideoMode(c.word);
        EXPECT_EQ(settings.videoMode, c.mode) << c.name;
        EXPECT_EQ(settings.screenWidth, c.width) << c.name;
        EXPECT_EQ(settings.colorCount, c.colours) << c.name;
        EXPECT_EQ(settings.mode256, c.mode256) << c.name;
        EXPECT_EQ(platform::videoAdapter.mode, c.adapterMode) << c.name;
        EXPECT_EQ(ProbeVesa(), c.vesa.empty() ? 0 : 1) << c.name;
        ReturnToTextMode();
        EXPECT_EQ(platform::videoAdapter.mode, platform::kModeText) << c.name;
    }
}

TEST(VideoModes, ModeInfoGivesTheGranularity) {
    for (int kb : {4, 16, 64}) {
        platform::SetBackend(platform::CreateHeadlessBackend(true));
        platform::ConfigureVideoAdapter({0x101, 0x103, 0x105}, kb);
        SetVideoMode("/800");
        EXPECT_EQ(ReadModeInfo(), kb);
    }
}

// The messages go to standard output; the child sends it to the error stream the check reads.
TEST(VideoModesDeathTest, UnusableModesEndWithTheirMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* word;
        std::vector<int> vesa;
        bool windows;
        const char* message;
    } cases[] = {
        {"/1024", {0x101, 0x103}, true, "Cannot switch into 1024x768x256c mode!"},
        {"/800", {0x101}, true, "Cannot switch into 800x600x256c mode!"},
        {"/640", {}, true, "Cannot switch into 640x480x256c mode!"},
        {"/640-16", {0x101}, false, "Cannot switch into 640x480x16c mode!"},
        {"", {0x101, 0x103, 0x105}, false, "You must have a VGA/SVGA card installed to run TARVIK"},
    };
    for (const Case& c : cases) {
        // A word that names a mode has no fallback: /1024 with only 0x101 and 0x103 listed ends
        // the program instead of taking 800x600. The last two cases fail because of the backend
        // made with windows off, although VESA modes are listed.
        EXPECT_EXIT(
            {
                std::freopen("/dev/stderr", "w", stdout);
                FreshAdapter(c.vesa, c.windows);
                SetVideoMode(c.word);
            },
            ::testing::ExitedWithCode(6), c.message)
            << c.word;
    }
}

TEST(VideoModes, LayoutConversions) {
    struct Case {
        int width;
        int layout;
        int pixel;
    } toPixel[] = {{1024, 640, 1024}, {1024, 480, 768}, {1024, 5, 8},
                   {1024, 0, 0},      {800, 330, 412},  {800, 10, 12},
                   {800, 300, 375},   {640, 639, 639},  {1024, 639, 1022}};
    for (const auto& c : toPixel) {
        // Setting the width is enough here, no mode switch is needed. Both axes scale by width /
        // 640 and the fraction is cut off: 330 at width 800 gives 412.5, so 412.
        settings.screenWidth = static_cast<int16_t>(c.width);
        EXPECT_EQ(LayoutToPixel(c.layout), c.pixel) << c.width << " layout " << c.layout;
    }
    struct Back {
        int width;
        int pixel;
        int layout;
    } toLayout[] = {{1024, 1023, 639}, {1024, 767, 479}, {1024, 0, 0},
                    {800, 799, 639},   {800, 412, 329},  {640, 639, 639}};
    for (const auto& c : toLayout) {
        // The way back cuts off too, so a round trip can lose a unit: layout 330 becomes pixel 412
        // at width 800, and 412 * 640 / 800 = 329.6 becomes 329.
        settings.screenWidth = static_cast<int16_t>(c.width);
        EXPECT_EQ(PixelToLayout(c.pixel), c.layout) << c.width << " pixel " << c.pixel;
    }
}

// Runs through the window at any granularity land on the right pixels, also across a bank end.
TEST(VideoModes, ScreenRunsThroughTheBankedWindow) {
    for (int kb : {4, 64}) {
        platform::SetBackend(platform::CreateHeadlessBackend(true));
        platform::ConfigureVideoAdapter({0x101, 0x103, 0x105}, kb);
        settings = Settings{};
        SetVideoMode("/800");
        settings.bankGranularity = ReadModeInfo() * 1024;
        std::vector<uint8_t> run(800), back(800);
        // At 800 bytes a row, row 81 starts at 64800 and passes 65536 at x = 736, a bank end for
        // both granularities. Row 599 starts at 479200 and passes a 4 KB boundary at x = 32.
        for (int y : {0, 81, 599}) {
            // The byte pattern repeats only after 256 pixels, so a run that lands a few pixels off
            // cannot match.
            for (int i = 0; i < 800; ++i) run[i] = static_cast<uint8_t>(i * 5 + y);
            WriteScreenRun(run.data(), 0, y, 800);
            for (int i = 0; i < 800; ++i)
                ASSERT_EQ(*platform::FramePixel(i, y), run[i]) << kb << " row " << y << " x " << i;
            ReadScreenRun(3, y, 797, back.data());
            for (int i = 0; i < 797; ++i) ASSERT_EQ(back[i], run[i + 3]) << kb << " row " << y;
        }
    }
}

TEST(Palette, SchemesAndMeshColours) {
    struct Scheme {
        const char* name;
        const char* word;
        int colorDisplay;
        UiColors ui;
    } schemes[] = {
        {"grey", "/800", 0, {63, 39, 30, 255}},
        {"colour", "/800", 1, {3, 2, 1, 255}},
        {"16", "/640-16", 0, {7, 5, 4, 14}},
    };
    for (int k = 0; k < 62; ++k)
        for (int c = 0; c < 3; ++c) {
            LeftColours[k][c] = static_cast<uint8_t>(4 * k + c);  // blue, green, red
            RightColours[k][c] = static_cast<uint8_t>(255 - 4 * k - c);
        }
    for (const Scheme& s : schemes) {
        for (int mesh = 0; mesh < 5; ++mesh) {
            FreshAdapter({0x101, 0x103, 0x105});
            SetVideoMode(s.word);
            // These two must follow FreshAdapter, which resets the settings, and come before
            // LoadPalette, whose result depends on them.
            settings.colorDisplay = static_cast<int16_t>(s.colorDisplay);
            settings.meshColor = static_cast<int16_t>(mesh);
            LoadPalette();
            std::string row = std::string(s.name) + " mesh " + std::to_string(mesh);
            EXPECT_EQ(uiColors.light, s.ui.light) << row;
            EXPECT_EQ(uiColors.face, s.ui.face) << row;
            EXPECT_EQ(uiColors.dark, s.ui.dark) << row;
            EXPECT_EQ(uiColors.pointer, s.ui.pointer) << row;
            const auto& dac = platform::videoAdapter.dac.rgb;
            auto expectEntry = [&](int i, int r, int g, int b) {
                EXPECT_EQ(dac[i][0], r) << row << " entry " << i;
                EXPECT_EQ(dac[i][1], g) << row << " entry " << i;
                EXPECT_EQ(dac[i][2], b) << row << " entry " << i;
            };
            const uint8_t* m = kMeshColours[mesh];
            // The 16-colour scheme also has colorDisplay 0, so the word must tell it from the grey
            // one. In the grey scheme an entry below 64 has its own index as level, which is why
            // face is index 39 here but index 2 in the colour scheme.
            if (s.colorDisplay == 0 && std::string(s.word) != "/640-16") {
                for (int i = 0; i < 64; ++i) expectEntry(i, i, i, i);
                for (int i = 64; i < 256; ++i) expectEntry(i, m[0], m[1], m[2]);
            } else if (s.colorDisplay == 1) {
                expectEntry(0, 0, 0, 0);
                expectEntry(1, 30, 30, 30);
                expectEntry(2, 39, 39, 39);
                expectEntry(3, 63, 63, 63);
                for (int k = 0; k < 62; ++k) {
                    // Dividing by 4 brings the bytes into the 0 to 63 range of the DAC. For k = 10
                    // the left bytes 42, 41, 40 all give 10 and the right bytes 213, 214, 215 all
                    // give 53, in entries 14 and 76.
                    expectEntry(4 + k, (4 * k + 2) / 4, (4 * k + 1) / 4, (4 * k) / 4);
                    expectEntry(66 + k, (253 - 4 * k) / 4, (254 - 4 * k) / 4, (255 - 4 * k) / 4);
                }
                for (int i = 128; i < 256; ++i) expectEntry(i, m[0], m[1], m[2]);
            } else {
                // Light, face and dark are entries 7, 5 and 4 here, so their levels are 55, 39 and
                // 31. The pointer's entry 14 falls in the upper half, which holds the mesh colour.
                const int greys[8] = {0, 7, 15, 23, 31, 39, 47, 55};
                for (int i = 0; i < 8; ++i) expectEntry(i, greys[i], greys[i], greys[i]);
                for (int i = 8; i < 16; ++i) expectEntry(i, m[0], m[1], m[2]);
            }
            EXPECT_EQ(platform::videoAdapter.overscan, 0) << row;
        }
    }
    // The checks above take their expected colours from kMeshColours itself and would follow a
    // changed table, so its contents are pinned here.
    const uint8_t expected[5][3] = {{63, 0, 0}, {0, 63, 0}, {0, 0, 63}, {63, 63, 0}, {0, 63, 63}};
    for (int i = 0; i < 5; ++i)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(kMeshColours[i][c], expected[i][c]) << i;
}

TEST(Fonts, OptionStringsFollowTheScreenWidth) {
    struct Case {
        int width;
        const char* big;
        const char* small;
    } cases[] = {{640, "t'modern'h15w11b", "t'modern'h10w7b"},
                 {800, "t'modern'h19w14b", "t'modern'h13w9b"},
                 {1024, "t'modern'h24w17b", "t'modern'h16w11b"}};
    // The strings are written out because one rounding rule does not give them all: 11 * 1.25 =
    // 13.75 appears as 14 at width 800, but 11 * 1.6 = 17.6 as 17 at width 1024.
    for (const auto& c : cases) {
        settings.screenWidth = static_cast<int16_t>(c.width);
        EXPECT_EQ(FontOptions(0), c.big) << c.width;
        EXPECT_EQ(FontOptions(1), c.small) << c.width;
    }
}
