// A JPEG loads as viewers show it: turned by its EXIF orientation, or as stored with /NOEXIF.
#include <gtest/gtest.h>

#include <sstream>

#include "image/exif_orientation.h"
#include "image/image_store.h"
#include "image/picture_loader.h"
#include "tests/image_test_support.h"

using namespace image_test;

namespace {

// An EXIF block of one directory entry: orientation `value` of type `type`, with entries
// before it, in either byte order, inside a JPEG's APP1 segment after SOI.
std::vector<uint8_t> JpegWithExif(uint16_t value, bool bigEndian, uint16_t type = 3,
                                  int entriesBefore = 0, size_t keep = 1000) {
    std::vector<uint8_t> tiff;
    auto put16 = [&](uint16_t v) {
        if (bigEndian) {
            tiff.push_back(static_cast<uint8_t>(v >> 8));
            tiff.push_back(static_cast<uint8_t>(v));
        } else {
            tiff.push_back(static_cast<uint8_t>(v));
            tiff.push_back(static_cast<uint8_t>(v >> 8));
        }
    };
    // Splits the value into two put16 calls, the high half first for big-endian: 8 becomes 00 00
    // 00 08 there and 08 00 00 00 in little-endian order.
    auto put32 = [&](uint32_t v) {
        put16(static_cast<uint16_t>(bigEndian ? v >> 16 : v));
        put16(static_cast<uint16_t>(bigEndian ? v : v >> 16));
    };
    tiff.insert(tiff.end(),
                {bigEndian ? uint8_t{'M'} : uint8_t{'I'}, bigEndian ? uint8_t{'M'} : uint8_t{'I'}});
    put16(42);
    // The first directory starts at offset 8, counted from the byte-order mark, which is right
    // behind this eight-byte header.
    put32(8);
    put16(static_cast<uint16_t>(entriesBefore + 1));
    for (int i = 0; i < entriesBefore; ++i) {
        // The filler tags count up from 0x010F to stay below the orientation tag. A fourth one
        // would be 0x0112 itself, so entriesBefore has to stay at three or less.
        put16(static_cast<uint16_t>(0x010F + i));  // make, model: ASCII
        put16(2);
        put32(4);
        put32(0);
    }
    put16(0x0112);
    put16(type);
    put32(1);
    // A SHORT sits in the first two bytes of the four-byte value field in either byte order, so
    // the padding comes after it.
    put16(value);
    put16(0);
    put32(0);
    std::vector<uint8_t> app1 = {'E', 'x', 'i', 'f', 0, 0};
    app1.insert(app1.end(), tiff.begin(), tiff.end());
    // The segment length counts its own two bytes but not the marker: 6 for the "Exif" header, 26
    // of TIFF data and 2 make 34 when there are no filler entries.
    const size_t length = app1.size() + 2;
    std::vector<uint8_t> jpeg = {
        0xFF, 0xD8, 0xFF, 0xE1, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
    jpeg.insert(jpeg.end(), app1.begin(), app1.end());
    jpeg.insert(jpeg.end(), {0xFF, 0xDA, 0, 2, 0xFF, 0xD9});
    // Without filler entries the whole file is 44 bytes, with the TIFF data from byte 12. Keeping
    // 30 leaves the entry's tag, type and count but cuts off its value; keeping 12 ends right
    // after the "Exif" header.
    if (keep < jpeg.size()) jpeg.resize(keep);
    return jpeg;
}

}  // namespace

TEST(ImageExif, TheOrientationTagIsReadOrTakenAsStored) {
    // The first APP1 has length 8, which is its two length bytes and "http:/", and carries no EXIF
    // header. The EXIF file is appended without its SOI, so its APP1 becomes the second segment
    // and the reader must step over the first to find it.
    const std::vector<uint8_t> xmpFirst = [] {
        std::vector<uint8_t> j = {0xFF, 0xD8, 0xFF, 0xE1, 0, 8, 'h', 't', 't', 'p', ':', '/'};
        std::vector<uint8_t> exif = JpegWithExif(6, false);
        j.insert(j.end(), exif.begin() + 2, exif.end());
        return j;
    }();
    // Anything unreadable or outside 1 to 8 has to give 1, the picture as stored. The type 4 case
    // holds the bytes 06 00 00 00, which would still read as 6 if the type were not checked.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        int orientation;
    } cases[] = {
        {"little-endian 6", JpegWithExif(6, false), 6},
        {"big-endian 8", JpegWithExif(8, true), 8},
        {"after two entries", JpegWithExif(3, true, 3, 2), 3},
        {"after another APP1", xmpFirst, 6},
        {"mirrored diagonal 5", JpegWithExif(5, false), 5},
        {"out of range", JpegWithExif(9, false), 1},
        {"zero", JpegWithExif(0, true), 1},
        {"not a SHORT", JpegWithExif(6, false, 4), 1},
        {"cut in the directory", JpegWithExif(6, false, 3, 0, 30), 1},
        {"cut in the segment", JpegWithExif(6, false, 3, 0, 12), 1},
        {"no EXIF", {0xFF, 0xD8, 0xFF, 0xDA, 0, 2, 0xFF, 0xD9}, 1},
        {"not a JPEG", {'G', 'I', 'F', '8'}, 1},
        {"empty", {}, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JpegExifOrientation(c.bytes.data(), c.bytes.size()), c.orientation) << c.name;
}

// Every orientation, by a picture with no symmetry: the turned pixels are those Pillow's
// exif_transpose shows, exactly; /NOEXIF keeps the stored ones.
TEST(ImageExif, PicturesLoadAsExifTransposeShowsThem) {
    REQUIRE_PILLOW();
    TempDir dir;
    std::string log;
    ASSERT_TRUE(RunPython(dir, std::string(kPythonPreamble) + R"PY(
from PIL import ImageOps
stored = coord_picture(45, 31)
for o in range(1, 9):
    exif = Image.Exif()
    exif[0x0112] = o
    Image.fromarray(stored).save('o%d.jpg' % o, quality=95, exif=exif.tobytes())
    im = Image.open('o%d.jpg' % o)
    assert im.getexif().get(0x0112) == o
    shown = np.asarray(ImageOps.exif_transpose(im).convert('RGB'))
    open('o%d.shown' % o, 'wb').write(shown.tobytes())
    open('o%d.stored' % o, 'wb').write(np.asarray(Image.open('o%d.jpg' % o).convert('RGB')).tobytes())
    print('LOAD', o, shown.shape[1], shown.shape[0])
)PY",
                          &log))
        << log;
    std::istringstream lines(log);
    int orientations = 0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string tag;
        int o = 0, w = 0, h = 0;
        if (!(words >> tag >> o >> w >> h) || tag != "LOAD") continue;
        ++orientations;
        const std::string name = dir / ("o" + std::to_string(o) + ".jpg");
        // Orientations 5 to 8 exchange the sides, so 45x31 is shown as 31x45.
        EXPECT_EQ(w, o >= 5 ? 31 : 45) << o;
        for (const bool keep : {false, true}) {
            // Sizes of -1 leave the working size to the picture, so turning it must also turn
            // workWidth and workHeight.
            FreshStore(-1, -1);
            settings.noExif = keep ? 1 : 0;
            LoadPicture(name, 1);
            const std::vector<uint8_t> want =
                RgbToBgr(ReadFile(dir / ("o" + std::to_string(o) + (keep ? ".stored" : ".shown"))));
            const int wantWidth = keep ? 45 : w;
            ASSERT_EQ(settings.workWidth, wantWidth) << o << (keep ? " /NOEXIF" : "");
            ASSERT_EQ(settings.workHeight, keep ? 31 : h) << o << (keep ? " /NOEXIF" : "");
            EXPECT_EQ(FirstDifference(SlotBytes(SlotLeft), want, wantWidth), "")
                << o << (keep ? " /NOEXIF" : "");
        }
    }
    settings.noExif = 0;
    // Lines that do not parse are skipped above, so without this count an empty listing would
    // pass.
    EXPECT_EQ(orientations, 8);
}
