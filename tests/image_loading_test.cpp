#include "image/image_loading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "image/colour_reduction.h"
#include "image/picture_decoder.h"
#include "platform/terminal.h"
#include "tests/image_test_support.h"

using namespace image_test;

namespace {

std::string Sample(const char* name) {
    return std::string(TARVIK_SOURCE_DIR) + "/samples/" + name;
}

}  // namespace

TEST(ImageLoading, ReaderChosenByTheLastThreeLetters) {
    struct Case {
        const char* name;
        bool tga;
    } cases[] = {
        {"photo.tga", true}, {"PHOTO.TgA", true},  {"x.TGA", true},      {"dir.gif/picTGA", true},
        {"TGA", true},       {"image.gif", false}, {"image", false},     {"a.targa", false},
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
        std::string want =
            "TARVIK 2.0\nEMS memory allocated.\nLoading left image...\nLoading right image...\n" +
            c.after;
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
                          "    shutil.copy('" +
                          std::string(TARVIK_SOURCE_DIR) +
                          "/samples/' + n, n)\n"
                          "    reference(n)\n";
    ASSERT_TRUE(RunPython(dir, program));
    FreshStore(-1, -1);
    ::testing::internal::CaptureStdout();
    LoadImages(dir / "FACE.TGA", dir / "CAT.GIF");
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(FirstDifference(SlotBytes(SlotLeft), RgbToBgr(ReadFile(dir / "FACE.TGA.ref")), 320),
              "");
    EXPECT_EQ(FirstDifference(SlotBytes(SlotRight), RgbToBgr(ReadFile(dir / "CAT.GIF.ref")), 320),
              "");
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
    fs::copy_file(Sample("FACE.TGA"), dir / "tga_named.png");
    WriteFile(dir / "photo.png", std::vector<uint8_t>{'H', 'e', 'l', 'l', 'o', '\n'});
    WriteFile(dir / "empty.jpg", {});
    struct Case {
        const char* words;
        int exitCode;
        std::string output;
    } cases[] = {
        {"face.tga cat.gif", 0,
         "TARVIK 2.0\nEMS memory allocated.\nLoading left image...\nLoading right image...\n"},
        {"cat.gif face.tga /RX 100 /RY 60 /C", 0,
         "TARVIK 2.0\nEMS memory allocated.\nLoading left image...\nLoading right image...\n"
         "Making histogram...\n"},
        {"gif_named.TgA cat.gif", 1, "TARVIK 2.0\ngif_named.TgA is not a True-color Image!\n"},
        {"tga_named.targa cat.gif", 5,
         "TARVIK 2.0\nThe file you specified is not in the GIF or TGA format!\n"
         "tga_named.targa: not a TGA, GIF, PNG or JPEG picture (it starts with bytes 00 00 02 "
         "00)\n"},
        {"face.tga tga_without_extension", 5,
         "TARVIK 2.0\nEMS memory allocated.\nLoading left image...\nLoading right image...\n"
         "The file you specified is not in the GIF or TGA format!\n"
         "tga_without_extension: not a TGA, GIF, PNG or JPEG picture (it starts with bytes 00 "
         "00 02 00)\n"},
        // Named as a format read by content, holding another: the name tells nothing.
        {"tga_named.png cat.gif", 5,
         "TARVIK 2.0\nThe file you specified is not in the GIF or TGA format!\n"
         "tga_named.png: not a TGA, GIF, PNG or JPEG picture (it starts with bytes 00 00 02 "
         "00)\n"},
        {"photo.png cat.gif", 5,
         "TARVIK 2.0\nThe file you specified is not in the GIF or TGA format!\n"
         "photo.png: not a TGA, GIF, PNG or JPEG picture (it starts with bytes 48 65 6C 6C)\n"},
        {"empty.jpg cat.gif", 5,
         "TARVIK 2.0\nThe file you specified is not in the GIF or TGA format!\n"
         "empty.jpg: not a TGA, GIF, PNG or JPEG picture (it is empty)\n"},
    };
    for (const Case& c : cases) {
        RunResult r = RunTarvik(dir, c.words);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.words << "\n" << r.output;
        EXPECT_EQ(r.output, c.output) << c.words;
    }
    // Too little expanded memory for the working size: the store's own stop.
    RunResult small = RunTarvik(dir, "face.tga cat.gif", "TARVIK_EMS_PAGES=20");
    EXPECT_EQ(small.exitCode, 1) << small.output;
    EXPECT_NE(small.output.find("Not enough EMS memory!\n\n786432 bytes requested\n"),
              std::string::npos)
        << small.output;
}

// Damaged files of both formats, made by changing bytes of good ones and by cutting them short,
// each end with the picture loaded or a reader's message: never a hang, a crash or a read or
// write outside a buffer (the sanitizer build runs the same cases).
TEST(ImageLoading, DamagedFilesEndCleanly) {
    TempDir dir;
    fs::copy_file(Sample("FACE.TGA"), dir / "good.tga");
    std::vector<uint8_t> rleTga = ReadFile(Sample("FACE.TGA"));
    // A run-length version of the same picture: every row as runs and raw packets.
    {
        std::vector<uint8_t> rle(rleTga.begin(), rleTga.begin() + 18);
        rle[2] = 10;
        for (int y = 0; y < 200; ++y) {
            const uint8_t* row = &rleTga[18 + 3 * 320 * y];
            for (int x = 0; x < 320;) {
                int n = 1;
                while (x + n < 320 && n < 128 &&
                       std::equal(row + 3 * x, row + 3 * x + 3, row + 3 * (x + n)))
                    ++n;
                if (n > 1) {
                    rle.push_back(static_cast<uint8_t>(0x80 + n - 1));
                    rle.insert(rle.end(), row + 3 * x, row + 3 * x + 3);
                } else {
                    rle.push_back(0);
                    rle.insert(rle.end(), row + 3 * x, row + 3 * x + 3);
                }
                x += n;
            }
        }
        rleTga = rle;
    }
    struct Source {
        const char* name;
        std::vector<uint8_t> bytes;
    } sources[] = {
        {"gif", ReadFile(Sample("CAT.GIF"))},
        {"tga", ReadFile(Sample("FACE.TGA"))},
        {"tga", rleTga},
    };
    std::mt19937 random(20261222);
    int runs = 0, refusedAsDamaged = 0, loaded = 0;
    for (const Source& s : sources) {
        for (int variant = 0; variant < 30; ++variant) {
            std::vector<uint8_t> bytes = s.bytes;
            if (variant % 3 == 0) {
                bytes.resize(random() % bytes.size());
            } else {
                // A few bytes changed, most often in the structure near the start.
                int changes = 1 + static_cast<int>(random() % 6);
                for (int i = 0; i < changes; ++i) {
                    size_t limit =
                        variant % 3 == 1 ? std::min<size_t>(bytes.size(), 1200) : bytes.size();
                    bytes[random() % limit] = static_cast<uint8_t>(random());
                }
            }
            std::string name = std::string("damaged.") + s.name;
            WriteFile(dir / name, bytes);
            RunResult r = RunTarvik(dir, name + " good.tga");
            std::string what =
                std::string(s.name) + " variant " + std::to_string(variant) + "\n" + r.output;
            EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1 || r.exitCode == 5)
                << what << "exit code " << r.exitCode;
            EXPECT_EQ(r.output.find("Sanitizer"), std::string::npos) << what;
            EXPECT_EQ(r.output.find("runtime error"), std::string::npos) << what;
            EXPECT_EQ(r.output.rfind("TARVIK 2.0\n", 0), 0u) << what;
            ++runs;
            if (r.output.find(name + " is damaged or incomplete!\n") != std::string::npos)
                ++refusedAsDamaged;
            if (r.exitCode == 0 && r.output.find("Loading right image...\n") != std::string::npos &&
                r.output.find("damaged") == std::string::npos)
                ++loaded;
        }
    }
    EXPECT_EQ(runs, 90);
    // Every cut file is refused; changed bytes inside the pixels still load.
    EXPECT_GE(refusedAsDamaged, 30);
    EXPECT_GE(loaded, 10);
    std::printf("%d runs: %d refused as damaged, %d loaded\n", runs, refusedAsDamaged, loaded);
}
