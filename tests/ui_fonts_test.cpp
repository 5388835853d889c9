#include <filesystem>
#include <fstream>

#include "platform/dos_directory.h"
#include "platform/svga_kit.h"
#include "process_runner.h"
#include "tests/ui_screen_fixture.h"
#include "ui/palette.h"

using namespace screen_test;

// Black lettering, and the dark relief exactly where the text one pixel to the right shows.
TEST(Fonts, DrawTextHasItsReliefOnTheRight) {
    for (const char* word : {"/1024", "/640-16"}) {
        SetUpScreen(word);
        LoadPalette();
        const std::string text = "Total frames";
        int w = platform::GfxScreenWidth(), h = platform::GfxScreenHeight();
        auto clear = [&] {
            platform::GfxSetColor(uiColors.face);
            platform::GfxRectanglePixels(true, 0, 0, w - 1, h - 1);
        };
        int X = LayoutToPixel(101), Y = LayoutToPixel(77);
        clear();
        platform::GfxSetColor(9);
        platform::GfxOutTextPixels(X, Y, text);
        std::vector<uint8_t> atX = ScreenIndexes();
        clear();
        platform::GfxSetColor(9);
        platform::GfxOutTextPixels(X - 1, Y, text);
        std::vector<uint8_t> atLeft = ScreenIndexes();
        clear();
        DrawText(101, 77, text);
        EXPECT_EQ(platform::GfxColor(), 0) << word;
        std::vector<uint8_t> drawn = ScreenIndexes();
        int black = 0, dark = 0;
        for (size_t k = 0; k < drawn.size(); ++k) {
            int expected = atLeft[k] == 9 ? 0 : atX[k] == 9 ? uiColors.dark : uiColors.face;
            ASSERT_EQ(drawn[k], expected) << word << " pixel " << k % w << "," << k / w;
            black += expected == 0;
            dark += expected == uiColors.dark;
        }
        EXPECT_GT(black, 100) << word;
        EXPECT_GT(dark, 20) << word;
        // Its width in layout units, from the pixel width.
        EXPECT_EQ(TextWidth(text),
                  static_cast<int>(platform::GfxTextWidth(text) / static_cast<double>(w) * 640.0));
        // The list size is smaller than the interface size.
        int big = TextWidth(text);
        SelectFont(1);
        EXPECT_LT(TextWidth(text), big * 3 / 4) << word;
        SelectFont(0);
        EXPECT_EQ(TextWidth(text), big) << word;
    }
}

// Fonts in the current directory come first; the program's own font is the fallback.
TEST(Fonts, RegisterFontsPrefersTheCurrentDirectory) {
    SetUpScreen("/640");
    std::string dir = ScratchPath("fonts_cwd");
    std::string here = platform::CurrentDirectory();
    std::filesystem::create_directories(dir);
    {
        std::ofstream f(dir + "/tiny.fon");
        f << "TARVIK-FONT 1\ntypeface modern\ncell 10 10\nglyph 65 10 0,0 10,10\nend 1\n";
    }
    ASSERT_EQ(platform::ChangeDirectory(dir), 0);
    platform::GfxUnregisterFonts();
    RegisterFonts();
    EXPECT_EQ(platform::GfxTextWidth("A"), 11);  // 10 units at 11 pixels per 10-unit width
    std::filesystem::remove(dir + "/tiny.fon");
    platform::GfxUnregisterFonts();
    RegisterFonts();  // nothing here now: the fallback beside the executable
    EXPECT_EQ(platform::GfxTextWidth("A"), 10);  // MODERN.FON: 18 of 20 units at 11 pixels
    ASSERT_EQ(platform::ChangeDirectory(here), 0);
}
