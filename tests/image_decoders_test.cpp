// The decoders in the test's own process: every refusal comes back as a status with its
// message, and nothing prints or ends the run (the guard would fail the test if it did).
#include <gtest/gtest.h>

#include "image/picture_decoder.h"
#include "image/picture_file.h"
#include "tests/image_test_support.h"

using namespace image_test;

namespace {

// Builds a bare 18-byte TGA header with no pixel data behind it, so a case that needs rows has to
// append them with Joined. Fields not set here stay zero, among them the high bytes of width and
// height at offsets 13 and 15, which limits both sizes to 255.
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

std::vector<uint8_t> Joined(std::vector<uint8_t> head, const std::vector<uint8_t>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// A GIF up to its minimum code size: global table of 256 entries unless `tableFlag` says else.
std::vector<uint8_t> GifStart(uint8_t screenFlags, uint8_t imageFlags, uint8_t codeSize, int w = 4,
                              int h = 3) {
    // The low three bits give the table size as a power of two: 0xF7 yields 2 << 7 = 256 entries
    // or 768 bytes, 0xF1 yields 2 << 1 = 4 entries or 12 bytes, and 0x00 has the top bit clear, so
    // there is no table at all.
    const size_t table = (screenFlags & 0x80) ? 3 * (size_t{2} << (screenFlags & 7)) : 0;
    // Thirteen bytes of signature and screen descriptor, the table, then ten of image descriptor
    // and one of code size. The 0x22 filler survives in the table alone, since both ends are
    // overwritten below. Nothing follows the code size, so a reader that gets this far runs out of
    // data.
    std::vector<uint8_t> b(13 + table + 11, 0x22);
    // The screen size stays 4x3 whatever w and h are; those go into the image descriptor, as one
    // low byte each.
    const uint8_t head[13] = {'G', 'I', 'F', '8', '9', 'a', 4, 0, 3, 0, screenFlags, 0, 0};
    const uint8_t image[11] = {
        0x2C, 0,          0,       0, 0, static_cast<uint8_t>(w), 0, static_cast<uint8_t>(h),
        0,    imageFlags, codeSize};
    std::copy(head, head + 13, b.begin());
    std::copy(image, image + 11, b.begin() + 13 + static_cast<long>(table));
    return b;
}

}  // namespace

// Every format answers in the same shape, over bytes alone: "%s" stands where the loader puts
// the file's name.
TEST(ImageDecoders, RefusalsAreStatusesWithTheirMessages) {
    const std::vector<uint8_t> pngSignature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // Two cases set rows. In the run-length one, 0x7F announces 128 raw pixels but the bytes for
    // one follow. In the GIF one, a sub-block of five zero bytes holds 40 bits, enough for four
    // nine-bit codes where the 4x3 picture needs twelve pixels.
    struct Case {
        const char* name;
        PictureFormat format;
        std::vector<uint8_t> bytes;
        PictureProblem problem;
        std::string message;
        bool rows = false;  // the problem shows only when the rows are read
    } cases[] = {
        {"colour map", PictureFormat::Tga, TgaHeader(1, 1, 4, 3, 24), PictureProblem::ColourMap,
         "TGA files with Color Maps are not supported.\n"},
        {"grey", PictureFormat::Tga, TgaHeader(0, 3, 4, 3, 24), PictureProblem::NotTrueColour,
         "%s is not a True-color Image!\n"},
        {"32-bit", PictureFormat::Tga, TgaHeader(0, 2, 4, 3, 32), PictureProblem::Not24Bit,
         "%s is not a 24-bit True-color Image!\n"},
        {"no width", PictureFormat::Tga, TgaHeader(0, 2, 0, 3, 24), PictureProblem::NoPixels,
         "%s has no pixels!\n"},
        {"short header",
         PictureFormat::Tga,
         {0, 0, 2, 0},
         PictureProblem::Damaged,
         "%s is damaged or incomplete!\n"},
        // Bytes too few for the rows the header declares are damaged before any row is read.
        {"short rows", PictureFormat::Tga, TgaHeader(0, 2, 4, 3, 24), PictureProblem::Damaged,
         "%s is damaged or incomplete!\n"},
        {"run-length rows past the end", PictureFormat::Tga,
         Joined(TgaHeader(0, 10, 4, 1, 24), {0x7F, 1, 2, 3}), PictureProblem::Damaged,
         "%s is damaged or incomplete!\n", true},
        {"not a GIF",
         PictureFormat::Gif,
         {'P', 'N', 'G', 0, 0, 0, 0},
         PictureProblem::NotGifOrTga,
         "The file you specified is not in the GIF or TGA format!\n"
         "%s: not a TGA, GIF, PNG or JPEG picture (it starts with bytes 50 4E 47 00)\n"},
        {"interlaced", PictureFormat::Gif, GifStart(0xF7, 0x40, 8), PictureProblem::Interlaced,
         "Interlaced GIF images are not supported!\nPlease read TARVIK.DOC for more "
         "information.\n"},
        {"four colours", PictureFormat::Gif, GifStart(0xF1, 0, 2), PictureProblem::Not256Colours,
         "GIF files must be 256 colors!\n"},
        {"no table", PictureFormat::Gif, GifStart(0x00, 0, 8), PictureProblem::NoColourTable,
         "%s has no color table!\n"},
        {"no data", PictureFormat::Gif, GifStart(0xF7, 0, 8), PictureProblem::Damaged,
         "%s is damaged or incomplete!\n"},
        {"data that stops early", PictureFormat::Gif,
         Joined(GifStart(0xF7, 0, 8), {5, 0, 0, 0, 0, 0}), PictureProblem::Damaged,
         "%s is damaged or incomplete!\n", true},
        {"not a PNG", PictureFormat::Png, TgaHeader(0, 2, 4, 3, 24), PictureProblem::Undecodable,
         "%s cannot be loaded: not a PNG file!\n"},
        {"PNG signature alone", PictureFormat::Png, pngSignature, PictureProblem::Undecodable,
         "%s cannot be loaded: the file ends before the picture does!\n"},
        {"not a JPEG", PictureFormat::Jpeg, pngSignature, PictureProblem::Undecodable,
         "%s cannot be loaded: not a JPEG file!\n"},
    };
    for (const Case& c : cases) {
        auto ignore = [](void*, const uint8_t*, int32_t) {};
        auto decoder = MakePictureDecoder(c.format);
        PictureStatus status = decoder->Open(c.bytes.data(), c.bytes.size());
        // When rows is false the refusal has to come from Open itself. Otherwise Open must succeed
        // first, and the status checked below is the one from ReadRows.
        if (c.rows) {
            ASSERT_TRUE(status.ok()) << c.name << ": " << status.message;
            status = decoder->ReadRows(ignore, nullptr);
        }
        EXPECT_EQ(status.problem, c.problem) << c.name;
        EXPECT_EQ(status.message, c.message) << c.name;
        // The name is filled in by hand to compare with NamedMessage: "%s has no pixels!" becomes
        // "p.x has no pixels!", while a message without "%s", such as the one for colour maps,
        // must come back unchanged.
        std::string named = c.message;
        if (const size_t at = named.find("%s"); at != std::string::npos)
            named.replace(at, 2, "p.x");
        EXPECT_EQ(NamedMessage(status, "p.x"), named) << c.name;
    }
}

// The loader's one opening of the file: what cannot be had is said before any decoder looks.
TEST(ImageDecoders, AFileIsReadWholeOrRefusedByWhatItIs) {
    TempDir dir;
    // The directory carries a picture's extension, so its refusal cannot come from the name.
    std::filesystem::create_directory(dir / "folder.tga");
    const std::vector<uint8_t> held = {1, 2, 3, 4, 5};
    WriteFile(dir / "held.tga", held);
    const struct {
        const char* name;
        PictureProblem problem;
        std::string message;
    } cases[] = {
        {"held.tga", PictureProblem::None, ""},
        {"missing.tga", PictureProblem::CannotOpen, "Cannot open file %s\n"},
        {"folder.tga", PictureProblem::IsDirectory, "%s is a directory, not a picture!\n"},
    };
    for (const auto& c : cases) {
        // Both outputs start with wrong values, so a call that leaves either untouched fails:
        // bytes has to be replaced or emptied, and readFailed has to be cleared even when the file
        // is missing or is a directory.
        std::vector<uint8_t> bytes = {9};
        bool readFailed = true;
        const PictureStatus status = ReadPictureFile(dir / c.name, bytes, readFailed);
        EXPECT_EQ(status.problem, c.problem) << c.name;
        EXPECT_EQ(status.message, c.message) << c.name;
        EXPECT_FALSE(readFailed) << c.name;
        EXPECT_EQ(bytes, c.problem == PictureProblem::None ? held : std::vector<uint8_t>{})
            << c.name;
    }
}

// The bytes decide PNG and JPEG whatever the name; the name decides between TGA and GIF.
TEST(ImageDecoders, TheFormatComesFromTheBytesThenTheName) {
    const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF};
    const std::vector<uint8_t> other = TgaHeader(0, 2, 4, 3, 24);
    // The size is kept apart from the vector so the same bytes can be offered whole or one short:
    // eight bytes of PNG signature beat the name a.tga, seven do not and the name decides. The
    // last rows fix the name rule: letter case is ignored, "tga" counts without a dot, and "a.tg"
    // or "x" gives Gif, even with zero bytes.
    const struct {
        const std::vector<uint8_t>* bytes;
        size_t size;
        const char* name;
        PictureFormat format;
    } cases[] = {
        {&png, 8, "a.tga", PictureFormat::Png},    {&png, 7, "a.tga", PictureFormat::Tga},
        {&jpeg, 3, "a.gif", PictureFormat::Jpeg},  {&jpeg, 2, "a.gif", PictureFormat::Gif},
        {&other, 18, "a.TgA", PictureFormat::Tga}, {&other, 18, "tga", PictureFormat::Tga},
        {&other, 18, "a.tg", PictureFormat::Gif},  {&other, 0, "x", PictureFormat::Gif},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PictureFormatOf(c.bytes->data(), c.size, c.name), c.format)
            << c.name << " " << c.size;
}
