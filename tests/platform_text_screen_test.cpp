// The adapter's text screen as the program writes it, the console fonts it is drawn with, and
// the picture a window shows of it.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "image_test_support.h"
#include "platform/console_font.h"
#include "platform/terminal.h"
#include "platform/text_screen.h"
#include "platform/video_adapter.h"

using namespace platform;
using image_test::TempDir;
using image_test::WriteFile;

namespace {

std::string Row(const TextScreen& s, int r) {
    std::string text(reinterpret_cast<const char*>(s.chars[r]), kTextColumns);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// A font of four glyphs, each row of glyph g filled with the byte g * 0x11 + row, so that every
// glyph and row is told apart; `table` gives glyph 1 to 'A', glyph 2 to 'B' and '?', glyph 3 to
// a sequence only.
std::vector<uint8_t> Psf1(int height, bool table) {
    std::vector<uint8_t> b = {0x36, 0x04, static_cast<uint8_t>(table ? 0x02 : 0x00),
                              static_cast<uint8_t>(height)};
    for (int g = 0; g < 256; ++g)
        for (int r = 0; r < height; ++r) b.push_back(static_cast<uint8_t>(g * 0x11 + r));
    if (!table) return b;
    auto u16 = [&](uint32_t u) {
        b.push_back(static_cast<uint8_t>(u & 0xFF));
        b.push_back(static_cast<uint8_t>(u >> 8));
    };
    for (int g = 0; g < 256; ++g) {
        if (g == 1) u16('A');
        if (g == 2) {
            u16('B');
            u16('?');
        }
        if (g == 3) {
            u16(0xFFFE);
            u16('C');
        }
        u16(0xFFFF);
    }
    return b;
}

std::vector<uint8_t> Psf2(int width, int height, bool table) {
    std::vector<uint8_t> b;
    auto u32 = [&](uint32_t v) {
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
    };
    u32(0x864AB572);
    u32(0);
    u32(32);
    u32(table ? 1 : 0);
    u32(4);
    u32(static_cast<uint32_t>(height));
    u32(static_cast<uint32_t>(height));
    u32(static_cast<uint32_t>(width));
    for (int g = 0; g < 4; ++g)
        for (int r = 0; r < height; ++r) b.push_back(static_cast<uint8_t>(g * 0x11 + r));
    if (!table) return b;
    const std::vector<std::vector<uint8_t>> entries = {
        {0xC3, 0xA9, 0xFF}, {'A', 0xFF}, {'B', '?', 0xFF}, {0xFE, 'C', 0xFF}};
    for (const auto& e : entries) b.insert(b.end(), e.begin(), e.end());
    return b;
}

}  // namespace

// Written as the BIOS teletype writes: new lines, returns, backspaces, the wrap at column 80 and
// the scroll at the foot; positions from 1, kept on the screen.
TEST(TextScreen, WritesAsTheTeletypeDoes) {
    std::vector<std::string> scrolled;  // "0" to "25" on lines of their own: "2" is at the top
    for (int k = 2; k <= 25; ++k) scrolled.push_back(std::to_string(k));
    std::vector<std::string> foot(kTextRows - 1, "");
    foot.push_back("z");
    struct Case {
        const char* name;
        void (*write)(TextScreen&);
        std::vector<std::string> rows;  // from the top; the rest blank
        int row, column;
    } cases[] = {
        {"lines",
         [](TextScreen& s) { s.Write("TARVIK 2.0\nLoading\n"); },
         {"TARVIK 2.0", "Loading"},
         2,
         0},
        {"return and backspace", [](TextScreen& s) { s.Write("abcd\rX\b\bY"); }, {"Ybcd"}, 0, 1},
        {"moved",
         [](TextScreen& s) {
             s.Write("Morphing frame 1 of 9\n");
             s.MoveTo(1, 1);
             s.Write("Morphing frame 2");
         },
         {"Morphing frame 2 of 9"},
         0,
         16},
        {"clamped",
         [](TextScreen& s) {
             s.MoveTo(99, 0);
             s.Write("z");
         },
         foot, 24, 1},
        {"wrap",
         [](TextScreen& s) { s.Write((std::string(80, 'w') + "x").c_str()); },
         {std::string(80, 'w'), "x"},
         1,
         1},
        {"scroll",
         [](TextScreen& s) {
             for (int k = 0; k < 26; ++k) s.Write((std::to_string(k) + "\n").c_str());
         },
         scrolled, 24, 0},
    };
    for (const Case& c : cases) {
        TextScreen s;
        c.write(s);
        for (int r = 0; r < kTextRows; ++r) {
            const std::string want = r < static_cast<int>(c.rows.size()) ? c.rows[r] : "";
            EXPECT_EQ(Row(s, r), want) << c.name << " row " << r;
        }
        EXPECT_EQ(s.row, c.row) << c.name;
        EXPECT_EQ(s.column, c.column) << c.name;
        EXPECT_EQ(s.attributes[0][0], kTextAttribute) << c.name;
    }
}

// The program's text output reaches the adapter's screen as well as standard output; a
// progress value that a plain output prints once is shown at every update; setting text mode
// clears the screen.
TEST(TextScreen, TheProgramsTextReachesTheScreen) {
    ASSERT_FALSE(StdoutIsTerminal()) << "the test is for plain output";
    BiosSetVideoMode(kModeText);
    TextClearScreen();
    TextPrint("Mapping colors...\n");
    TextPrintf("%s frame %d of %d\n", "Morphing", 3, 9);
    TextProgress(4, 4, " 50%", false);
    EXPECT_EQ(Row(textScreen, 0), "Mapping colors...");
    EXPECT_EQ(Row(textScreen, 1), "Morphing frame 3 of 9");
    EXPECT_EQ(Row(textScreen, 3), "    50%") << "an update shown in place";
    TextProgress(4, 4, "100%", true);
    EXPECT_EQ(Row(textScreen, 3), "   100%");
    TextSetPosition(1, 10);
    TextPrint("7");
    EXPECT_EQ(Row(textScreen, 0), "Mapping c7lors...");
    BiosSetVideoMode(kModeText);
    EXPECT_EQ(Row(textScreen, 0), "");
    EXPECT_EQ(textScreen.row, 0);
}

// Both PSF versions, with and without a Unicode table: each code finds its glyph, a code the
// font lacks shows '?', and a sequence entry gives no single character.
TEST(ConsoleFont, FindsGlyphsByTheFontsTable) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int height;
        int a, b, c, missing;  // the glyph of 'A', 'B', 'C' and of a code not in the table
    } cases[] = {
        {"PSF1 with table", Psf1(16, true), 16, 1, 2, 2, 2},
        {"PSF1 in code order", Psf1(14, false), 14, 'A', 'B', 'C', 0x9A},
        {"PSF2 with table", Psf2(8, 16, true), 16, 1, 2, 2, 2},
        {"PSF2 of 7-pixel glyphs", Psf2(7, 8, true), 8, 1, 2, 2, 2},
    };
    for (const Case& c : cases) {
        ConsoleFont font;
        std::string error;
        ASSERT_TRUE(ParseConsoleFont(c.bytes.data(), c.bytes.size(), font, error))
            << c.name << ": " << error;
        EXPECT_EQ(font.height, c.height) << c.name;
        const std::pair<uint8_t, int> codes[] = {
            {'A', c.a}, {'B', c.b}, {'C', c.c}, {0x9A, c.missing}};
        for (auto [code, glyph] : codes) {
            const uint8_t* rows = font.Glyph(code);
            if (glyph >= font.glyphCount) {
                EXPECT_EQ(rows, nullptr) << c.name;
                continue;
            }
            ASSERT_NE(rows, nullptr) << c.name << " " << int{code};
            for (int r = 0; r < c.height; ++r)
                EXPECT_EQ(rows[r], static_cast<uint8_t>(glyph * 0x11 + r))
                    << c.name << " code " << int{code} << " row " << r;
        }
    }
}

// What is no usable font is refused with its reason, never read past its end.
TEST(ConsoleFont, RefusesWhatIsNoFont) {
    std::vector<uint8_t> shortPsf1 = Psf1(16, false);
    shortPsf1.resize(100);
    std::vector<uint8_t> shortPsf2 = Psf2(8, 16, false);
    shortPsf2.resize(40);
    std::vector<uint8_t> cutTable = Psf1(16, true);
    cutTable.resize(cutTable.size() - 5);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* error;  // nullptr: accepted
    } cases[] = {
        {"text", {'h', 'e', 'l', 'l', 'o'}, "not a PSF console font"},
        {"empty", {}, "not a PSF console font"},
        {"PSF1 cut in its glyphs", shortPsf1, "the glyphs end early"},
        {"PSF2 cut in its glyphs", shortPsf2, "the glyphs end early"},
        {"PSF2 of 9-pixel glyphs", Psf2(9, 16, false),
         "its glyphs are not 8 pixels wide and at most 32 high"},
        {"PSF1 cut in its table", cutTable, nullptr},
    };
    for (const auto& c : cases) {
        ConsoleFont font;
        std::string error;
        const bool ok = ParseConsoleFont(c.bytes.data(), c.bytes.size(), font, error);
        EXPECT_EQ(ok, c.error == nullptr) << c.name;
        if (c.error != nullptr) {
            EXPECT_EQ(error, c.error) << c.name;
        }
    }
}

// Debian's VGA font, compressed as shipped and plain: the same glyphs, 8x16, the letters
// drawn and the space blank.
TEST(ConsoleFont, LoadsTheSystemsVgaFont) {
    const std::string shipped = "/usr/share/consolefonts/Uni2-VGA16.psf.gz";
    if (!std::filesystem::exists(shipped)) GTEST_SKIP() << "console-setup-linux is not installed";
    ConsoleFont packed, plain;
    std::string error;
    ASSERT_TRUE(LoadConsoleFont(shipped, packed, error)) << error;
    EXPECT_EQ(packed.height, 16);
    TempDir dir;
    gzFile in = gzopen(shipped.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    std::vector<uint8_t> bytes(1 << 20);
    const int got = gzread(in, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(in);
    ASSERT_GT(got, 0);
    bytes.resize(static_cast<size_t>(got));
    WriteFile(dir / "vga.psf", bytes);
    ASSERT_TRUE(LoadConsoleFont(dir / "vga.psf", plain, error)) << error;
    ASSERT_NE(WindowConsoleFont(), nullptr);
    for (int code = 32; code < 127; ++code) {
        const uint8_t* a = packed.Glyph(static_cast<uint8_t>(code));
        const uint8_t* b = plain.Glyph(static_cast<uint8_t>(code));
        ASSERT_NE(a, nullptr) << code;
        EXPECT_EQ(std::memcmp(a, b, 16), 0) << code;
        int lit = 0;
        for (int r = 0; r < 16; ++r) lit += __builtin_popcount(a[r]);
        if (code == ' ')
            EXPECT_EQ(lit, 0);
        else
            EXPECT_GT(lit, 2) << char(code);
    }
    EXPECT_NE(std::memcmp(packed.Glyph('A'), packed.Glyph('B'), 16), 0);
    EXPECT_FALSE(LoadConsoleFont(dir / "missing.psf", plain, error));
    EXPECT_EQ(error, "cannot be opened");
}

// Each cell in its attribute's colours with the font's rows; the cursor, when on, the two
// lines at the foot of its cell; without a font, cells of 8x16 in the background colour.
TEST(TextScreen, IsDrawnCellByCellWithTheCursor) {
    const std::vector<uint8_t> bytes = Psf1(16, true);
    ConsoleFont font;
    std::string error;
    ASSERT_TRUE(ParseConsoleFont(bytes.data(), bytes.size(), font, error));
    TextScreen s;
    s.Write("AB");
    s.attributes[0][1] = 0x1E;  // yellow on blue
    for (bool cursorOn : {false, true}) {
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        DrawTextScreen(s, &font, cursorOn, px, w, h);
        ASSERT_EQ(w, 640);
        ASSERT_EQ(h, 400);
        auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * w + x]; };
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 8; ++x) {
                const bool setA = ((0x11 + y) & (0x80 >> x)) != 0;
                const bool setB = ((0x22 + y) & (0x80 >> x)) != 0;
                EXPECT_EQ(at(x, y), setA ? 0xAAAAAAu : 0u) << x << "," << y;
                EXPECT_EQ(at(8 + x, y), setB ? 0xFFFF55u : 0x0000AAu) << x << "," << y;
                // The cursor stands after "AB", on a space (glyph 2, '?', for ' ' is absent).
                const bool setQ = ((0x22 + y) & (0x80 >> x)) != 0;
                const bool line = cursorOn && (y == 13 || y == 14);
                EXPECT_EQ(at(16 + x, y), line || setQ ? 0xAAAAAAu : 0u)
                    << cursorOn << " " << x << "," << y;
            }
    }
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    DrawTextScreen(s, nullptr, false, px, w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 400);
    EXPECT_EQ(px[0], 0u);
    EXPECT_EQ(px[9], 0x0000AAu);
}
