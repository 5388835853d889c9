#include <gtest/gtest.h>

#include "image/colour_reduction.h"
#include "image/image_loading.h"
#include "platform/terminal.h"
#include "tests/image_test_support.h"

using namespace image_test;

namespace {

std::string Sample(const char* name) { return std::string(TARVIK_SOURCE_DIR) + "/samples/" + name; }

}  // namespace

TEST(ImageLoading, ReaderChosenByTheLastThreeLetters) {
    struct Case {
        const char* name;
        bool tga;
    } cases[] = {
        {"photo.tga", true}, {"PHOTO.TgA", true}, {"x.TGA", true},   {"dir.gif/picTGA", true},
        {"TGA", true},       {"image.gif", false}, {"image", false}, {"a.targa", false},
        {"ga", false},       {"", false},          {"x.tga.gif", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsTgaName(c.name), c.tga) << c.name;
}

// The lines printed for each combination of colour display and 256-colour mode, and the text
// row of the percentage: the line after "Mapping colors...".
TEST(ImageLoading, MessagesFollowTheSettings) {
    struct Case {
        int colour, mode256;
        std::string after;  // what follows "Loading right image...\n"
        int percentRow;
    } cases[] = {
        {0, 0, "", 0},
        {1, 0, "Making histogram...\n", 0},
        {0, 1, "Mapping colors...\n90 percent\n", 6},
        {1, 1, "Making histogram...\nMapping colors...\n90 percent\n", 7},
    };
    for (const Case& c : cases) {
        FreshStore(-1, -1, c.mode256 != 0);
        settings.colorDisplay = static_cast<int16_t>(c.colour);
        mapPercentTextRow = 0;
        ::testing::internal::CaptureStdout();
        LoadImages(Sample("FACE.TGA"), Sample("CAT.GIF"));
        std::string printed = ::testing::internal::GetCapturedStdout();
        std::string want = "TARVIK 2.0\nEMS memory allocated.\nLoading left image...\nLoading right image...\n" + c.after;
        if (!platform::StdoutIsTerminal()) {
            EXPECT_EQ(printed, want) << c.colour << c.mode256;
        }
        EXPECT_EQ(mapPercentTextRow, c.percentRow) << c.colour << c.mode256;
        EXPECT_EQ(settings.workWidth, 320);
        EXPECT_EQ(settings.workHeight, 200);
    }
}

// Both samples, each through the other reader's format, give the same slots: the TGA and GIF
// of a sample differ only by the GIF's 256 colours, so each slot is checked against Pillow.
TEST(ImageLoading, SamplesLoadIntoBothSlots) {
    REQUIRE_PILLOW();
    TempDir dir;
    std::string program = std::string(kPythonPreamble) + "import shutil\n" +
                          "for n in ['FACE.TGA', 'CAT.GIF']:\n"
                          "    shutil.copy('" + std::string(TARVIK_SOURCE_DIR) + "/samples/' + n, n)\n"
                          "    reference(n)\n";
    ASSERT_TRUE(RunPython(dir, program));
    FreshStore(-1, -1);
    ::testing::internal::CaptureStdout();
    LoadImages(dir / "FACE.TGA", dir / "CAT.GIF");
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(FirstDifference(SlotBytes(SlotLeft), RgbToBgr(ReadFile(dir / "FACE.TGA.ref")), 320), "");
    EXPECT_EQ(FirstDifference(SlotBytes(SlotRight), RgbToBgr(ReadFile(dir / "CAT.GIF.ref")), 320), "");
}

// The real program loads both images at start-up and ends at the placeholder; a name decides
// the reader, whatever the content.
TEST(ImageLoading, StartUpLoadsBothImagesAndChoosesReadersByName) {
    TempDir dir;
    fs::copy_file(Sample("FACE.TGA"), dir / "face.tga");
    fs::copy_file(Sample("CAT.GIF"), dir / "cat.gif");
    fs::copy_file(Sample("CAT.GIF"), dir / "gif_named.TgA");
    fs::copy_file(Sample("FACE.TGA"), dir / "tga_named.targa");
    fs::copy_file(Sample("FACE.TGA"), dir / "tga_without_extension");
    struct Case {
        const char* words;
        int exitCode;
        std::string output;
    } cases[] = {
        {"face.tga cat.gif", 0,
         "TARVIK 2.0\nEMS memory allocated.\nLoading left image...\nLoading right image...\n"
         "TARVIK: the images are loaded; the interactive screen is not available in this build yet.\n"},
        {"cat.gif face.tga /RX 100 /RY 60 /C", 0,
         "TARVIK 2.0\nEMS memory allocated.\nLoading left image...\nLoading right image...\n"
         "Making histogram...\n"
         "TARVIK: the images are loaded; the interactive screen is not available in this build yet.\n"},
        {"gif_named.TgA cat.gif", 1, "TARVIK 2.0\ngif_named.TgA is not a True-color Image!\n"},
        {"tga_named.targa cat.gif", 0,
         "TARVIK 2.0\nThe file you specified is not in the GIF or TGA format!\n"},
        {"face.tga tga_without_extension", 0,
         "TARVIK 2.0\nEMS memory allocated.\nLoading left image...\nLoading right image...\n"
         "The file you specified is not in the GIF or TGA format!\n"},
    };
    for (const Case& c : cases) {
        RunResult r = RunTarvik(dir, c.words);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.words << "\n" << r.output;
        EXPECT_EQ(r.output, c.output) << c.words;
    }
    // Too little expanded memory for the working size: the store's own stop.
    RunResult small = RunTarvik(dir, "face.tga cat.gif", "TARVIK_EMS_PAGES=20");
    EXPECT_EQ(small.exitCode, 1) << small.output;
    EXPECT_NE(small.output.find("Not enough EMS memory!\n\n786432 bytes requested\n"), std::string::npos)
        << small.output;
}
