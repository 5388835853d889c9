// The interactive program driven end to end by scripts, as a user would drive it.
#include <gtest/gtest.h>

#include <filesystem>

#include "session_support.h"

namespace fs = std::filesystem;

namespace {

// At 640x480 layout units are screen pixels.
const std::vector<std::string> k640 = {"/640"};
const char* kQuit = "click 100 384\nkey y\n";

}  // namespace

TEST(SessionStartUp, FailuresInTheirOrder) {
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::pair<std::string, std::string>> env;
        const char* message;
        int exitCode;
    } cases[] = {
        {"a mode word whose mode fails ends before the memory check", {"/1024"},
         {{"TARVIK_VESA_MODES", "101"}, {"TARVIK_EMS_PAGES", "0"}}, "Cannot switch into 1024x768x256c mode!\n", 0},
        {"16-colour mode word without any window", {"/640-16"},
         {{"TARVIK_VIDEO", "sdl"}, {"SDL_VIDEODRIVER", "nonesuch"}}, "Cannot switch into 640x480x16c mode!\n", 0},
        {"no expanded memory manager", {}, {{"TARVIK_EMS_PAGES", "0"}}, "Expanded memory not installed.\n", 1},
        {"no mode at all", {}, {{"TARVIK_VIDEO", "sdl"}, {"SDL_VIDEODRIVER", "nonesuch"}},
         "You must have a VGA/SVGA card installed to run TARVIK\n", 0},
    };
    for (const auto& c : cases) {
        std::string dir;
        ProcessResult r = RunSession("", c.args, dir, c.env);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << r.out << r.err;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.name << "\n" << r.out;
        if (std::string(c.message).find("Cannot switch") != std::string::npos) {
            EXPECT_EQ(r.out.find("EMS"), std::string::npos) << c.name << ": nothing was loaded";
        }
    }
}

TEST(SessionStartUp, MissingImageAndMissingFonts) {
    ProcessOptions missing;
    missing.args = {"NOPE.TGA", SourcePath("samples/CAT.TGA")};
    ProcessResult r = RunTarvik(missing);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Cannot open file NOPE.TGA"), std::string::npos) << r.out;

    // A copy of the program with no font beside it, in a directory without fonts.
    std::string dir = MakeTempDir();
    fs::copy_file(TARVIK_EXE, dir + "/tarvik");
    ProcessOptions noFonts;
    noFonts.workDir = dir;
    noFonts.args = {SourcePath("samples/FACE.TGA"), SourcePath("samples/CAT.TGA")};
    noFonts.executable = dir + "/tarvik";
    r = RunTarvik(noFonts);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.out.find("Error: can't register fonts\n"), std::string::npos) << r.out;
}

TEST(SessionStartUp, AdapterWithOnlyVgaGetsTheSixteenColourMode) {
    std::string dir;
    ProcessResult r = RunSession("move 320 240\nshot main.png\n" + std::string(kQuit), {}, dir,
                                 {{"TARVIK_VESA_MODES", ""}});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("Mapping colors"), std::string::npos) << "no display copies without VESA";
    Screen s = LoadShot(dir + "/main.png");
    EXPECT_EQ(s.width, 640);
    EXPECT_EQ(s.height, 480);
}

TEST(Session, QuitWithAnotherKeyLeavesTheScreenAsItWas) {
    std::string dir;
    ProcessResult r = RunSession(
        "move 100 384\nwait 1\nshot before.png\nclick 100 384\nshot prompt.png\nkey n\nwait 1\nshot after.png\n" +
            std::string(kQuit),
        k640, dir);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    Screen before = LoadShot(dir + "/before.png");
    Screen prompt = LoadShot(dir + "/prompt.png");
    Screen after = LoadShot(dir + "/after.png");
    EXPECT_FALSE(prompt == before) << "the prompt is on the screen";
    EXPECT_TRUE(after == before) << "every pixel is back";
}

TEST(Session, MarginsInsertLinesAndOopsTakesThemBack) {
    // Right presses: the top margin of the left panel over layout x 100 (a column), the left
    // margin of the right panel at layout y 160 (a row). Then "Oops!" twice with Y, and a third
    // "Oops!" that has nothing to take back.
    std::string dir;
    ProcessResult r = RunSession(
        "move 320 240\n"
        "click 100 5 right\n"
        "click 325 160 right\n"
        "move 600 470\nwait 1\n"
        "shot lines.png\n"
        "click 30 459\nkey y\n"
        "move 600 470\nwait 1\n"
        "shot oops1.png\n"
        "click 30 459\nkey y\n"
        "move 600 470\nwait 1\n"
        "shot oops2.png\n"
        "click 30 459\n"
        "move 600 470\nwait 1\n"
        "shot oops3.png\n" +
            std::string(kQuit),
        k640, dir);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    Screen lines = LoadShot(dir + "/lines.png");
    // The column at image x = trunc(90 x 320 / 300) = 96 shows at layout 10 + 90 and 330 + 90
    // over both panels' heights; the row at image y = trunc(150 x 200 / 300) = 100 at y 160.
    int leftColumn = 0, rightColumn = 0;
    for (int x = 98; x <= 101; ++x) leftColumn = std::max(leftColumn, RedInColumn(lines, x, 15, 305));
    for (int x = 418; x <= 421; ++x) rightColumn = std::max(rightColumn, RedInColumn(lines, x, 15, 305));
    EXPECT_GT(leftColumn, 280);
    EXPECT_GT(rightColumn, 280);
    int leftRow = 0, rightRow = 0;
    for (int y = 158; y <= 161; ++y) {
        leftRow = std::max(leftRow, RedInRow(lines, y, 15, 305));
        rightRow = std::max(rightRow, RedInRow(lines, y, 335, 625));
    }
    EXPECT_GT(leftRow, 280);
    EXPECT_GT(rightRow, 280);

    Screen oops1 = LoadShot(dir + "/oops1.png");
    int rowAfterOops = 0;
    for (int y = 158; y <= 161; ++y) rowAfterOops = std::max(rowAfterOops, RedInRow(oops1, y, 15, 305));
    EXPECT_LT(rowAfterOops, 20) << "the row inserted last is gone";
    int columnAfterOops = 0;
    for (int x = 98; x <= 101; ++x) columnAfterOops = std::max(columnAfterOops, RedInColumn(oops1, x, 15, 305));
    EXPECT_GT(columnAfterOops, 280) << "the column stays";

    Screen oops2 = LoadShot(dir + "/oops2.png");
    int columnAfterSecond = 0;
    for (int x = 98; x <= 101; ++x) columnAfterSecond = std::max(columnAfterSecond, RedInColumn(oops2, x, 15, 305));
    EXPECT_LT(columnAfterSecond, 20);
    EXPECT_TRUE(LoadShot(dir + "/oops3.png") == oops2) << "an empty history shows no prompt";
}

namespace {

const char* kKivo = "click 30 384\n";

// The pixel bytes of an uncompressed 24-bit TGA file.
std::string TgaPixels(const std::string& path) {
    std::string file = ReadWholeFile(path);
    if (file.size() < 18) return {};
    size_t start = 18 + static_cast<unsigned char>(file[0]);
    return file.substr(start, 3 * 320 * 200);
}

bool FrameExists(const std::string& dir, int n) {
    char name[32];
    std::snprintf(name, sizeof name, "/KIVO%04d.tga", n);
    return fs::exists(dir + name);
}

}  // namespace

TEST(SessionKivo, DefaultRunWritesTwentyFramesStartingWithTheLeftImage) {
    std::string dir;
    ProcessResult r = RunSession("move 320 240\n" + std::string(kKivo) + kQuit, {"/640", "/NORLE"}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    for (int n = 1; n <= 20; ++n) EXPECT_TRUE(FrameExists(dir, n)) << n;
    EXPECT_FALSE(FrameExists(dir, 21));
    std::string left = TgaPixels(SourcePath("samples/FACE.TGA"));
    ASSERT_EQ(left.size(), 192000u);
    EXPECT_TRUE(TgaPixels(dir + "/KIVO0001.tga") == left) << "the default mesh leaves frame 1 the left image";
    EXPECT_FALSE(TgaPixels(dir + "/KIVO0020.tga") == left);
    EXPECT_EQ(fs::file_size(dir + "/KIVO0001.tga"), 18u + 192000u + 26u);
}

TEST(SessionKivo, FramePanelChangesTheFramesWritten) {
    // Left clicks lower the total twice (the end frame follows); a right click raises the start.
    std::string dir;
    ProcessResult r = RunSession("move 320 240\nclick 390 359\nclick 390 359\nclick 390 384 right\n" +
                                     std::string(kKivo) + kQuit,
                                 k640, dir);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_FALSE(FrameExists(dir, 1));
    for (int n = 2; n <= 18; ++n) EXPECT_TRUE(FrameExists(dir, n)) << n;
    EXPECT_FALSE(FrameExists(dir, 19));
}

TEST(SessionKivo, EscAbortsWithTheBeepAndKeepsTheScreenGoing) {
    std::string dir;
    std::string log = MakeTempDir() + "/events";
    ProcessResult r = RunSession("move 320 240\n" + std::string(kKivo) + "key Esc\n" + kQuit, k640, dir,
                                 {{"TARVIK_EVENT_LOG", log}});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(ReadWholeFile(log).find("beep 262 Hz 9 ticks"), std::string::npos) << ReadWholeFile(log);
    EXPECT_FALSE(FrameExists(dir, 20)) << "the run stopped early";
}

TEST(SessionKivo, CoprocessorWarningWithResampling) {
    for (const char* answer : {"n", "y"}) {
        std::string dir;
        ProcessResult r = RunSession("move 320 240\n" + std::string(kKivo) + "key " + answer + "\n" + kQuit,
                                     {"/640", "/R"}, dir, {{"TARVIK_FPU", "0"}});
        ASSERT_EQ(r.exitCode, 0) << answer << "\n" << r.out << r.err;
        EXPECT_EQ(FrameExists(dir, 1), std::string(answer) == "y") << "answer " << answer;
    }
}

TEST(SessionKivo, FliAnimationAt320x200PlaysInPillow) {
    std::string dir;
    ProcessResult r = RunSession("move 320 240\n" + std::string(kKivo) + kQuit, {"/640", "/F"}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    ASSERT_TRUE(fs::exists(dir + "/KIVO.fli"));
    std::string probe = dir + "/probe.py";
    WriteTextFile(probe,
                  "from PIL import Image\n"
                  "im = Image.open('KIVO.fli')\n"
                  "print(im.size, im.n_frames)\n");
    std::string command = "cd " + dir + " && /usr/bin/python3 probe.py > probe.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadWholeFile(dir + "/probe.txt");
    EXPECT_EQ(ReadWholeFile(dir + "/probe.txt"), "(320, 200) 20\n");
}

TEST(SessionKivo, TextDisplayReturnsToGraphicsAfterAKey) {
    std::string dir;
    // The key comes once the run has had time to finish: a key pressed during the run would be
    // taken by its check for Esc.
    ProcessResult r = RunSession("move 320 240\n" + std::string(kKivo) + "wait 20\nkey x\n" + kQuit,
                                 {"/640", "/T"}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Press any key to return to graphics mode.\n"), std::string::npos) << r.out;
    EXPECT_TRUE(FrameExists(dir, 20));
}
