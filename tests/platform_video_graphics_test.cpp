/*
 * Draws through the graphics library and the SVGA kit on the emulated adapter and reads the pixels
 * back to check geometry, XOR, masks, clipping, block copies and text. Fresh puts the global
 * adapter into a mode first; Scatter then lays down a varied background and Pixels takes a
 * snapshot to compare with later. The font tests register files, select a face and then measure or
 * draw. Registered fonts are shared state too, so those tests unregister them before they start.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/graphics_library.h"
#include "platform/svga_kit.h"
#include "platform/video_adapter.h"
#include "process_runner.h"

using namespace platform;

namespace {

struct LibMode {
    const char* name;
    int mode;
    int width;
    int height;
};

// Covers 256-colour modes, the 16-colour planar mode and 320x200. Fixed coordinates in the tests
// that loop over this table have to fit the smallest screen, and colours other than the XOR masks
// stay below 16.
const LibMode kLibModes[] = {
    {"105h", kModeVesa1024, 1024, 768}, {"103h", kModeVesa800, 800, 600},
    {"101h", kModeVesa640, 640, 480},   {"12h", kModeVga16, 640, 480},
    {"13h", kModeVga256, 320, 200},
};

// ASSERT_TRUE needs a function that returns void, and its failure leaves this function only, not
// the test that called it.
void Fresh(int mode) {
    SetBackend(CreateHeadlessBackend(true));
    ConfigureVideoAdapter({0x101, 0x103, 0x105}, 64);
    ASSERT_TRUE(GfxSetVideoMode(mode));
}

// Goes row by row, so pixel (x, y) is element y * width + x; the XOR test indexes the result that
// way.
std::vector<int> Pixels() {
    std::vector<int> out;
    for (int y = 0; y < GfxScreenHeight(); ++y)
        for (int x = 0; x < GfxScreenWidth(); ++x) out.push_back(GfxGetPixel(x, y));
    return out;
}

// A background where every pixel differs from its neighbours.
void Scatter() {
    // One step to the right changes the value by 3 to 11, as the last term moves by at most 4. The
    // current colour is left changed, so callers set their own afterwards.
    for (int y = 0; y < GfxScreenHeight(); ++y)
        for (int x = 0; x < GfxScreenWidth(); ++x) {
            GfxSetColor((x * 7 + y * 13 + (x * y) % 5) & 0xFF);
            GfxSetPixel(x, y);
        }
}

}  // namespace

TEST(GraphicsLibrary, WindowCoordinatesScaleByTruncation) {
    Fresh(kModeVesa1024);
    GfxSetWindow(0, 0, 640, 480);
    // The window's far edge maps to 1024, one past the last pixel column; the conversion does not
    // clamp to the screen.
    EXPECT_EQ(GfxWindowToPixelX(640), 1024);
    EXPECT_EQ(GfxWindowToPixelY(480), 768);
    EXPECT_EQ(GfxWindowToPixelX(639), 1022);  // 639 x 1.6 = 1022.4
    EXPECT_EQ(GfxWindowToPixelX(5), 8);
    EXPECT_EQ(GfxWindowToPixelY(3), 4);  // 4.8
    Fresh(kModeVesa800);
    GfxSetWindow(0, 0, 640, 480);
    EXPECT_EQ(GfxWindowToPixelX(330), 412);  // 412.5
    EXPECT_EQ(GfxWindowToPixelY(10), 12);    // 12.5
}

TEST(GraphicsLibrary, LinesDrawBothEndsAndXorRestores) {
    for (const LibMode& m : kLibModes) {
        Fresh(m.mode);
        Scatter();
        std::vector<int> before = Pixels();
        int w = m.width, h = m.height;
        GfxSetColor(9);
        GfxSetWriteMode(WriteMode::Plain);
        GfxLinePixels(3, 2, w - 4, h - 7);
        EXPECT_EQ(GfxGetPixel(3, 2), 9) << m.name;
        EXPECT_EQ(GfxGetPixel(w - 4, h - 7), 9) << m.name;
        // Pen lines in window coordinates: the pen stays at the end.
        GfxSetWindow(0, 0, 640, 480);
        GfxMoveTo(100, 50);
        GfxLineTo(100, 60);
        EXPECT_EQ(GfxCurrentPosition().x, 100) << m.name;
        EXPECT_EQ(GfxCurrentPosition().y, 60) << m.name;
        // The window is 640x480 in each mode, so the pen's end falls on a different pixel: in 13h
        // the factors are 1/2 and 5/12, and (100, 60) becomes (50, 25).
        EXPECT_EQ(GfxGetPixel(GfxWindowToPixelX(100), GfxWindowToPixelY(60)), 9) << m.name;

        Fresh(m.mode);
        Scatter();
        before = Pixels();
        GfxSetWriteMode(WriteMode::Xor);
        // The mask has every bit of a pixel set, four bits in mode 12h and eight elsewhere, so
        // each XOR inverts the whole pixel.
        GfxSetColor(m.mode == kModeVga16 ? 15 : 255);
        // The second pass repeats the same shapes, so a pixel where several of them cross is still
        // inverted an even number of times in total.
        for (int pass = 0; pass < 2; ++pass) {
            GfxLinePixels(0, 0, w - 1, h - 1);
            GfxLinePixels(w - 1, 0, 0, h - 1);  // crosses the first
            GfxLinePixels(5, h / 2, w - 5, h / 2);
            GfxRectanglePixels(false, 7, 9, w / 3, h / 4);
            GfxRectanglePixels(true, w / 2, 11, w / 2 + 13, 30);
            // Checked between the passes, because a library that drew nothing would also leave the
            // screen equal to the snapshot. Of these shapes only the horizontal line touches this
            // pixel, so it is inverted once.
            if (pass == 0) {
                int c = before[(h / 2) * w + 5];
                EXPECT_EQ(GfxGetPixel(5, h / 2), (m.mode == kModeVga16 ? 15 : 255) ^ c) << m.name;
            }
        }
        EXPECT_EQ(Pixels(), before) << m.name;
    }
}

TEST(GraphicsLibrary, FillMaskClipAndBlocks) {
    for (const LibMode& m : kLibModes) {
        Fresh(m.mode);
        // Bit 7 is the leftmost pixel and the pattern repeats every eight pixels from the screen's
        // origin: 0x55 selects odd columns on even rows, 0xAA even columns on odd rows.
        const uint8_t halftone[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
        GfxSetColor(3);
        GfxRectanglePixels(true, 0, 0, 20, 20);
        GfxSetFillMask(halftone);
        GfxSetColor(0);
        GfxRectanglePixels(true, 2, 3, 12, 9);
        GfxSetFillMask(nullptr);
        for (int y = 0; y <= 20; ++y)
            for (int x = 0; x <= 20; ++x) {
                bool inside = x >= 2 && x <= 12 && y >= 3 && y <= 9;
                bool one = (halftone[y & 7] & (0x80 >> (x & 7))) != 0;
                // A clear mask bit leaves the pixel as it was: (3,4) turns 0, while (2,4) keeps
                // colour 3.
                ASSERT_EQ(GfxGetPixel(x, y), inside && one ? 0 : 3)
                    << m.name << " " << x << "," << y;
            }
        // Clip region: corners included, outside untouched.
        GfxSetClipRegion(30, 31, 40, 35);
        GfxSetColor(6);
        GfxRectanglePixels(true, 25, 25, 50, 50);
        // The block below is drawn and put back outside this region, so the clip has to be lifted
        // first.
        GfxResetClipRegion();
        for (int y = 25; y <= 50; ++y)
            for (int x = 25; x <= 50; ++x)
                ASSERT_EQ(GfxGetPixel(x, y), x >= 30 && x <= 40 && y >= 31 && y <= 35 ? 6 : 0)
                    << m.name << " " << x << "," << y;
        // A block of an asymmetric area comes back where it is put.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                GfxSetColor((x + 3 * y) % 16);
                GfxSetPixel(60 + x, 70 + y);
            }
        std::vector<uint8_t> block(static_cast<size_t>(GfxImageSize(60, 70, 66, 74)));
        // Both corners count, so the area is 7 x 5 = 35 pixels: one byte for each, even in the
        // planar mode, after a 4-byte header.
        EXPECT_EQ(block.size(), 4u + 35u) << m.name;
        GfxGetImage(60, 70, 66, 74, block.data());
        // Column 60 is bit 4 of its planar byte and column 101 is bit 5, so in mode 12h the copy
        // cannot be made in whole bytes.
        GfxPutImage(101, 3, block.data());
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                ASSERT_EQ(GfxGetPixel(101 + x, 3 + y), (x + 3 * y) % 16) << m.name;
    }
}

TEST(GraphicsLibrary, FontsScaleToTheRequestedSize) {
    Fresh(kModeVesa640);
    GfxUnregisterFonts();
    EXPECT_LT(GfxRegisterFonts(std::string(TARVIK_SOURCE_DIR) + "/no such dir/*.FON"), 1);
    ASSERT_EQ(GfxRegisterFonts(std::string(TARVIK_SOURCE_DIR) + "/fonts/*.FON"), 1);
    EXPECT_EQ(GfxSetFont("t'nosuch'h15w11"), -1);
    EXPECT_EQ(GfxSetFont("t'modern'h15w11b"), 0);
    int w15 = GfxTextWidth("Total frames");
    ASSERT_EQ(GfxSetFont("t'modern'h24w17b"), 0);
    int w24 = GfxTextWidth("Total frames");
    // Twelve characters at a full 11 pixels would take 132, so these bounds put the average
    // advance between about 7 and 11.
    EXPECT_GT(w15, 80);
    EXPECT_LT(w15, 130);
    // The width scales with w: 17 / 11 of the smaller size, within rounding.
    EXPECT_NEAR(w24, w15 * 17.0 / 11.0, 2.0);
    EXPECT_EQ(GfxTextWidth(""), 0);
    // The letters fill the requested height: an "H" at h24 spans its cell's capital height.
    GfxSetColor(5);
    GfxOutTextPixels(10, 10, "H");
    // The limits start outside the scanned square, so the first pixel found replaces all four; if
    // no text is drawn they stay put and the checks below fail.
    int top = 1000, bottom = -1, left = 1000, right = -1;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            if (GfxGetPixel(x, y) == 5) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_EQ(top, 10);          // the capitals' top is the cell's top
    EXPECT_EQ(bottom, 10 + 18);  // 21 of 28 grid units at 24 pixels
    EXPECT_GT(right - left, 8);
    EXPECT_LT(right - left, 17);
    GfxUnregisterFonts();
}

TEST(SvgaKit, XorLineAndFill) {
    Fresh(kModeVesa800);
    EXPECT_EQ(SvgaWhichVga(), 1);
    ASSERT_TRUE(SvgaSetMode(800));
    SvgaFillScreen(39);
    EXPECT_EQ(GfxGetPixel(0, 0), 39);
    EXPECT_EQ(GfxGetPixel(799, 599), 39);
    // The line runs at 45 degrees, so (19,599) is its last visible point and (20,600) has to be
    // clipped.
    SvgaDrawLine(KitDrawMode::Xor, 255, 10, 590, 20, 600);  // runs off the bottom
    // XOR with 255 inverts all eight bits, which equals 255 - 39 = 216.
    EXPECT_EQ(GfxGetPixel(10, 590), 255 - 39);
    EXPECT_EQ(GfxGetPixel(19, 599), 255 - 39);
    SvgaDrawLine(KitDrawMode::Xor, 255, 10, 590, 20, 600);
    EXPECT_EQ(GfxGetPixel(10, 590), 39);
    EXPECT_EQ(GfxGetPixel(19, 599), 39);
    // With no VESA modes left, the kit must stop reporting a usable card.
    ConfigureVideoAdapter({}, 64);
    EXPECT_EQ(SvgaWhichVga(), 0);
}

// Malformed font files are passed over with a message naming them; a directory of only those
// registers nothing. A file cut anywhere, even between records, is one of them.
TEST(GraphicsLibrary, MalformedFontFilesAreSkipped) {
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"no header", "typeface modern\ncell 28 20\nglyph 65 18 0,0 1,1\nend 1\n"},
        {"other format", "TARVIK-FONT 2\ntypeface modern\ncell 28 20\nend 0\n"},
        {"no cell", "TARVIK-FONT 1\ntypeface modern\nglyph 65 18 0,0 1,1\nend 1\n"},
        {"zero cell", "TARVIK-FONT 1\ntypeface modern\ncell 0 20\nend 0\n"},
        {"no typeface", "TARVIK-FONT 1\ncell 28 20\nend 0\n"},
        {"code out of range",
         "TARVIK-FONT 1\ntypeface modern\ncell 28 20\nglyph 300 18 0,0 1,1\nend 1\n"},
        {"negative advance",
         "TARVIK-FONT 1\ntypeface modern\ncell 28 20\nglyph 65 -4 0,0 1,1\nend 1\n"},
        {"bad point", "TARVIK-FONT 1\ntypeface modern\ncell 28 20\nglyph 65 18 0;0 1,x\nend 1\n"},
        {"huge coordinate",
         "TARVIK-FONT 1\ntypeface modern\ncell 28 20\nglyph 65 18 0,0 99999,1\nend 1\n"},
        {"no end", "TARVIK-FONT 1\ntypeface modern\ncell 28 20\nglyph 65 18 0,0 1,1\n"},
        {"end miscounts",
         "TARVIK-FONT 1\ntypeface modern\ncell 28 20\nglyph 65 18 0,0 1,1\nend 2\n"},
        {"record after the end",
         "TARVIK-FONT 1\ntypeface modern\ncell 28 20\nend 0\nglyph 65 18 0,0 1,1\n"},
        {"empty", ""},
    };
    // The program's own font cut at every line, and in the middle of its last glyph.
    const std::string whole = ReadWholeFile(std::string(TARVIK_SOURCE_DIR) + "/fonts/MODERN.FON");
    std::vector<Case> cut;
    // Stops before a newline that ends the file, since a cut there would give the whole, valid
    // font.
    for (size_t at = whole.find('\n'); at + 1 < whole.size(); at = whole.find('\n', at + 1))
        cut.push_back({"MODERN.FON cut after a line", whole.substr(0, at + 1)});
    // Drops the end record and the last five characters of the glyph before it.
    cut.push_back({"MODERN.FON cut in its last glyph", whole.substr(0, whole.rfind("\nend") - 5)});
    // Guards against a short or misread font, which would leave few cuts to try.
    ASSERT_GT(cut.size(), 95u);
    Fresh(kModeVesa640);
    for (const Case& c : cases) cut.push_back(c);
    for (const Case& c : cut) {
        // The element's index makes the directory name unique. It is taken from the address, so
        // the vector must not grow inside this loop.
        std::string dir = ScratchPath("badfont_" + std::to_string(&c - cut.data()));
        std::filesystem::create_directories(dir);
        {
            // The inner block closes the stream, so the text is on disk before the font is
            // registered.
            std::ofstream f(dir + "/BAD.FON");
            f << c.text;
        }
        // A face left from an earlier case or test would let the GfxSetFont check below find one.
        GfxUnregisterFonts();
        testing::internal::CaptureStderr();
        EXPECT_LT(GfxRegisterFonts(dir + "/*.FON"), 1) << c.name;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("BAD.FON is damaged"),
                  std::string::npos)
            << c.name;
        EXPECT_EQ(GfxSetFont("t'modern'h15w11b"), -1) << c.name;
        EXPECT_EQ(GfxTextWidth("A"), 0) << c.name;
        std::filesystem::remove_all(dir);
    }
}
