// The decoders in the test's own process: every refusal comes back as a status with its
// message, and nothing prints or ends the run (the guard would fail the test if it did).
#include <gtest/gtest.h>

#include "image/gif_decoder.h"
#include "image/tga_decoder.h"
#include "tests/image_test_support.h"

using namespace image_test;

namespace {

std::vector<uint8_t> TgaHeader(uint8_t mapType, uint8_t type, int w, int h, uint8_t depth) {
    std::vector<uint8_t> b(18, 0);
    b[1] = mapType;
    b[2] = type;
    b[12] = static_cast<uint8_t>(w);
    b[14] = static_cast<uint8_t>(h);
    b[16] = depth;
    b[17] = 0x20;
    return b;
}

// A GIF up to its minimum code size: global table of 256 entries unless `tableFlag` says else.
std::vector<uint8_t> GifStart(uint8_t screenFlags, uint8_t imageFlags, uint8_t codeSize, int w = 4,
                              int h = 3) {
    const size_t table = (screenFlags & 0x80) ? 3 * (size_t{2} << (screenFlags & 7)) : 0;
    std::vector<uint8_t> b(13 + table + 11, 0x22);
    const uint8_t head[13] = {'G', 'I', 'F', '8', '9', 'a', 4, 0, 3, 0, screenFlags, 0, 0};
    const uint8_t image[11] = {
        0x2C, 0,          0,       0, 0, static_cast<uint8_t>(w), 0, static_cast<uint8_t>(h),
        0,    imageFlags, codeSize};
    std::copy(head, head + 13, b.begin());
    std::copy(image, image + 11, b.begin() + 13 + static_cast<long>(table));
    return b;
}

}  // namespace

TEST(ImageDecoders, RefusalsAreStatusesWithTheirMessages) {
    TempDir dir;
    std::filesystem::create_directory(dir / "folder.tga");
    struct Case {
        const char* name;
        bool gif;
        std::vector<uint8_t> bytes;  // empty: the path is not written
        PictureProblem problem;
        std::string message;  // with NAME for the path
        bool rows = false;    // the problem shows only when the rows are read
    } cases[] = {
        {"missing", false, {}, PictureProblem::CannotOpen, "Cannot open file NAME\n"},
        {"colour map", false, TgaHeader(1, 1, 4, 3, 24), PictureProblem::ColourMap,
         "TGA files with Color Maps are not supported.\n"},
        {"grey", false, TgaHeader(0, 3, 4, 3, 24), PictureProblem::NotTrueColour,
         "NAME is not a True-color Image!\n"},
        {"32-bit", false, TgaHeader(0, 2, 4, 3, 32), PictureProblem::Not24Bit,
         "NAME is not a 24-bit True-color Image!\n"},
        {"no width", false, TgaHeader(0, 2, 0, 3, 24), PictureProblem::NoPixels,
         "NAME has no pixels!\n"},
        {"short header",
         false,
         {0, 0, 2, 0},
         PictureProblem::Damaged,
         "NAME is damaged or incomplete!\n"},
        {"short rows", false, TgaHeader(0, 2, 4, 3, 24), PictureProblem::Damaged,
         "NAME is damaged or incomplete!\n", true},
        {"not a GIF",
         true,
         {'P', 'N', 'G', 0, 0, 0, 0},
         PictureProblem::NotGifOrTga,
         "The file you specified is not in the GIF or TGA format!\n"
         "NAME: not a TGA, GIF, PNG or JPEG picture (it starts with bytes 50 4E 47 00)\n"},
        {"interlaced", true, GifStart(0xF7, 0x40, 8), PictureProblem::Interlaced,
         "Interlaced GIF images are not supported!\nPlease read TARVIK.DOC for more "
         "information.\n"},
        {"four colours", true, GifStart(0xF1, 0, 2), PictureProblem::Not256Colours,
         "GIF files must be 256 colors!\n"},
        {"no table", true, GifStart(0x00, 0, 8), PictureProblem::NoColourTable,
         "NAME has no color table!\n"},
        {"no data", true, GifStart(0xF7, 0, 8), PictureProblem::Damaged,
         "NAME is damaged or incomplete!\n", true},
    };
    for (const Case& c : cases) {
        const std::string path = dir / (std::string(c.gif ? "p.gif" : "p.tga"));
        std::filesystem::remove(path);
        if (!c.bytes.empty()) WriteFile(path, c.bytes);
        std::string want = c.message;
        if (want.find("NAME") != std::string::npos) want.replace(want.find("NAME"), 4, path);
        auto ignore = [](void*, const uint8_t*, int32_t) {};
        PictureStatus status;
        if (c.gif) {
            GifDecoder d;
            status = d.Open(path);
            if (c.rows) {
                ASSERT_TRUE(status.ok()) << c.name << ": " << status.message;
                status = d.ReadRows(ignore, nullptr);
            }
        } else {
            TgaDecoder d;
            status = d.Open(path);
            if (c.rows) {
                ASSERT_TRUE(status.ok()) << c.name << ": " << status.message;
                status = d.ReadRows(ignore, nullptr);
            }
        }
        EXPECT_EQ(status.problem, c.problem) << c.name;
        EXPECT_EQ(status.message, want) << c.name;
    }
    TgaDecoder folder;
    PictureStatus status = folder.Open(dir / "folder.tga");
    EXPECT_EQ(status.problem, PictureProblem::IsDirectory);
    EXPECT_EQ(status.message, (dir / "folder.tga") + " is a directory, not a picture!\n");
}
