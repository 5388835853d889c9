// An after picture of other proportions than the before picture: stretched over the working
// size as the original did, with a line that says so, or with /FIT letterboxed into it, centred
// between black bars.
#include <gtest/gtest.h>

#include "image/image_loading.h"
#include "image/image_store.h"
#include "image/resample.h"
#include "tests/image_test_support.h"
#include "tests/process_runner.h"

using namespace image_test;

namespace {

// An uncompressed top-down TGA whose every pixel says where it is: blue 4x + 1, green 5y + 2,
// red xy + 3.
std::vector<uint8_t> CoordTga(int w, int h) {
    std::vector<uint8_t> b(18, 0);
    b[2] = 2;
    b[12] = static_cast<uint8_t>(w);
    b[13] = static_cast<uint8_t>(w >> 8);
    b[14] = static_cast<uint8_t>(h);
    b[15] = static_cast<uint8_t>(h >> 8);
    b[16] = 24;
    b[17] = 0x20;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.insert(b.end(), {static_cast<uint8_t>(4 * x + 1), static_cast<uint8_t>(5 * y + 2),
                               static_cast<uint8_t>(x * y + 3)});
    return b;
}

}  // namespace

TEST(ImageFit, TheBoxKeepsTheAfterPicturesProportions) {
    const struct {
        const char* name;
        int w, h, frameW, frameH, sourceW, sourceH;
        Letterbox box;
    } cases[] = {
        {"square in a wide frame", 40, 20, 40, 20, 20, 20, {10, 0, 20, 20}},
        {"wider than the frame", 40, 20, 40, 20, 80, 10, {0, 7, 40, 5}},
        {"odd bar split", 41, 20, 41, 20, 20, 20, {10, 0, 20, 20}},
        {"working size of its own", 80, 80, 40, 20, 20, 40, {30, 0, 20, 80}},
        {"a sliver stays a pixel", 40, 20, 40, 20, 1, 5000, {19, 0, 1, 20}},
    };
    for (const auto& c : cases) {
        const Letterbox b = FitInto(c.w, c.h, c.frameW, c.frameH, c.sourceW, c.sourceH);
        EXPECT_EQ(b.left, c.box.left) << c.name;
        EXPECT_EQ(b.top, c.box.top) << c.name;
        EXPECT_EQ(b.width, c.box.width) << c.name;
        EXPECT_EQ(b.height, c.box.height) << c.name;
    }
    EXPECT_FALSE(AspectsDiffer(100, 50, 201, 100)) << "half a per cent";
    EXPECT_TRUE(AspectsDiffer(100, 50, 203, 100)) << "one and a half per cent";
    EXPECT_TRUE(AspectsDiffer(203, 100, 100, 50)) << "either way round";
}

// The after picture's every pixel: black in the bars, its own pixels in the box (enlarged two
// rows to one where the working size asks), the before picture untouched.
TEST(ImageFit, LetterboxedPixelsAreCentredBetweenBlackBars) {
    TempDir dir;
    const struct {
        const char* name;
        int beforeW, beforeH, afterW, afterH, workW, workH;
        Letterbox box;
        int rowsPerSourceRow;
    } cases[] = {
        {"pillarbox", 40, 20, 20, 20, -1, -1, {10, 0, 20, 20}, 1},
        {"letterbox", 40, 20, 40, 5, -1, -1, {0, 7, 40, 5}, 1},
        {"own working size", 40, 20, 20, 40, 80, 80, {30, 0, 20, 80}, 2},
    };
    for (const auto& c : cases) {
        WriteFile(dir / "before.tga", CoordTga(c.beforeW, c.beforeH));
        WriteFile(dir / "after.tga", CoordTga(c.afterW, c.afterH));
        FreshStore(c.workW, c.workH);
        settings.fitPicture = 1;
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        LoadImages(dir / "before.tga", dir / "after.tga");
        testing::internal::GetCapturedStdout();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("letterboxed into " + std::to_string(c.box.width) + "x" +
                            std::to_string(c.box.height)),
                  std::string::npos)
            << c.name << ": " << said;
        const int w = settings.workWidth, h = settings.workHeight;
        const std::vector<uint8_t> after = SlotBytes(SlotRight);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = after.data() + 3 * (static_cast<size_t>(y) * w + x);
                const int bx = x - c.box.left, by = y - c.box.top;
                uint8_t want[3] = {0, 0, 0};
                if (bx >= 0 && bx < c.box.width && by >= 0 && by < c.box.height) {
                    const int sy = by / c.rowsPerSourceRow;
                    want[0] = static_cast<uint8_t>(4 * bx + 1);
                    want[1] = static_cast<uint8_t>(5 * sy + 2);
                    want[2] = static_cast<uint8_t>(bx * sy + 3);
                }
                ASSERT_TRUE(p[0] == want[0] && p[1] == want[1] && p[2] == want[2])
                    << c.name << ": pixel (" << x << ", " << y << ") is " << int(p[0]) << ","
                    << int(p[1]) << "," << int(p[2]) << ", want " << int(want[0]) << ","
                    << int(want[1]) << "," << int(want[2]);
            }
        }
        if (c.workW == -1) {
            const std::vector<uint8_t> before = SlotBytes(SlotLeft);
            EXPECT_EQ(before[3 * (static_cast<size_t>(h - 1) * w + w - 1)],
                      static_cast<uint8_t>(4 * (w - 1) + 1))
                << c.name;
        }
    }
    settings.fitPicture = 0;
}

// Run as a user would: a line on standard error says the after picture is stretched, or with
// /FIT letterboxed; pictures of one shape get no line.
TEST(ImageFit, TheProgramSaysWhatItDoesWithOtherProportions) {
    TempDir dir;
    WriteFile(dir / "wide.tga", CoordTga(40, 20));
    WriteFile(dir / "square.tga", CoordTga(20, 20));
    WriteFile(dir / "wide2.tga", CoordTga(80, 40));
    const struct {
        const char* name;
        std::vector<std::string> words;
        const char* line;  // on standard error; null: nothing
    } cases[] = {
        {"stretched",
         {"wide.tga", "square.tga"},
         "square.tga (20x20) is not in the before picture's proportions (40x20): it is stretched "
         "to fit (/FIT letterboxes it).\n"},
        {"letterboxed",
         {"wide.tga", "square.tga", "/fit"},
         "square.tga (20x20) is not in the before picture's proportions (40x20): it is "
         "letterboxed into 20x20 at (10, 0).\n"},
        {"same shape", {"wide.tga", "wide2.tga", "/FIT"}, nullptr},
    };
    for (const auto& c : cases) {
        ProcessOptions o;
        o.workDir = dir.str();
        o.args = c.words;
        o.args.insert(o.args.end(), {"/K", "/N", "1"});
        ProcessResult r = RunTarvik(o);
        ASSERT_EQ(r.exitCode, 0) << c.name << "\n" << r.out << r.err;
        EXPECT_EQ(r.err, c.line == nullptr ? "" : c.line) << c.name;
    }
}
