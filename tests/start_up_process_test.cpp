#include <gtest/gtest.h>

#include "platform/png_file.h"
#include "process_runner.h"

// Without an expanded memory manager the run ends before any image is opened.
TEST(StartUpProcess, NoExpandedMemoryManager) {
    ProcessOptions options;
    options.args = {"MISSING1.TGA", "MISSING2.GIF"};
    options.env = {{"TARVIK_EMS_PAGES", "0"}};
    ProcessResult r = RunTarvik(options);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.out, "Expanded memory not installed.\n");
}

// Too little expanded memory for the working images: the bytes the four images need, exit 1.
TEST(StartUpProcess, NotEnoughExpandedMemory) {
    for (const char* pages : {"47", "1"}) {
        ProcessOptions options;
        options.args = {SourcePath("samples/FACE.TGA"), SourcePath("samples/CAT.TGA")};
        options.env = {{"TARVIK_EMS_PAGES", pages}, {"TARVIK_VESA_MODES", ""}};
        ProcessResult r = RunTarvik(options);
        EXPECT_EQ(r.exitCode, 1) << pages << " pages; " << r.err;
        EXPECT_NE(r.out.find("Not enough EMS memory!\n\n786432 bytes requested\n"),
                  std::string::npos)
            << pages << " pages: " << r.out;
        EXPECT_EQ(r.out.find("EMS memory allocated."), std::string::npos) << pages << " pages";
    }
}

// The requirement counts the scratch pages a prompt's saved screen needs (320 x 200 in a
// 256-colour mode: 72 pages of images, 9 of scratch): one page short is refused with the way to
// give more, and exactly enough brings the screen back whole after the quit prompt's "N".
TEST(StartUpProcess, ScratchForSavedScreensIsPartOfTheRequirement) {
    ProcessOptions tight;
    tight.args = {SourcePath("samples/FACE.TGA"), SourcePath("samples/CAT.TGA"), "/640"};
    tight.env = {{"TARVIK_EMS_PAGES", "80"}};
    ProcessResult r = RunTarvik(tight);
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("Not enough EMS memory!\n\n786432 bytes requested\n81 pages of 16 KB are "
                         "needed: give more with TARVIK_EMS_PAGES (at most 32767), or choose a "
                         "smaller working size with /RX and /RY.\n"),
              std::string::npos)
        << r.out;

    const std::string dir = MakeTempDir();
    ProcessOptions exact = tight;
    exact.workDir = dir;
    exact.env = {{"TARVIK_EMS_PAGES", "81"}};
    exact.script = "move 100 384\nwait 1\nshot " + dir +
                   "/before.png\nclick 100 384\nkey n\nwait 1\nshot " + dir +
                   "/after.png\nclick 100 384\nkey y\n";
    r = RunTarvik(exact);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    std::vector<uint32_t> before, after;
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    ASSERT_TRUE(platform::ReadPng(dir + "/before.png", before, w1, h1));
    ASSERT_TRUE(platform::ReadPng(dir + "/after.png", after, w2, h2));
    EXPECT_TRUE(before == after) << "the screen under the prompt is back";
}

// A malformed value of one of our own settings is refused before anything runs, with a message
// naming it and exit 1; a well-formed one at the edge of its range is taken.
TEST(StartUpProcess, MalformedSettingsAreRefused) {
    const struct {
        const char* name;
        const char* value;
        bool taken;
    } cases[] = {
        {"TARVIK_THREADS", "abc", false},
        {"TARVIK_THREADS", "0", false},
        {"TARVIK_THREADS", "257", false},
        {"TARVIK_THREADS", "256", true},
        {"TARVIK_MP4_ENCODERS", "0", false},
        {"TARVIK_MP4_ENCODERS", "two", false},
        {"TARVIK_MP4_ENCODERS", "256", true},
        {"TARVIK_EMS_PAGES", "lots", false},
        {"TARVIK_EMS_PAGES", "32768", false},
        {"TARVIK_EMS_PAGES", "-1", false},
        {"TARVIK_EMS_PAGES", "32767", true},
        {"TARVIK_TICKS_START", "noon", false},
        {"TARVIK_TICKS_START", "1573040", false},
        {"TARVIK_TICKS_START", "1573039", true},
        {"TARVIK_BANK_KB", "48", false},
        {"TARVIK_BANK_KB", "64k", false},
        {"TARVIK_BANK_KB", "4", true},
        {"TARVIK_VESA_MODES", "101,107", false},
        {"TARVIK_VESA_MODES", "101;103", false},
        {"TARVIK_VESA_MODES", " 103, 105", true},
        {"TARVIK_SYNC", "no", false},
        {"TARVIK_SYNC", "2", false},
        {"TARVIK_FPU", "yes", false},
        {"TARVIK_MOUSE", "1x", false},
    };
    for (const auto& c : cases) {
        ProcessOptions options;
        options.args = {SourcePath("samples/FACE.TGA"),
                        SourcePath("samples/CAT.TGA"),
                        "/RX",
                        "16",
                        "/RY",
                        "10",
                        "/N",
                        "1",
                        "/K"};
        options.env = {{c.name, c.value}};
        ProcessResult r = RunTarvik(options);
        const std::string what = std::string(c.name) + "=" + c.value;
        if (c.taken) {
            EXPECT_EQ(r.exitCode, 0) << what << "\n" << r.out << r.err;
            continue;
        }
        EXPECT_EQ(r.exitCode, 1) << what << "\n" << r.out << r.err;
        EXPECT_NE(r.err.find("tarvik: " + what + " is not "), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << what << ": " << r.out;
    }
}
