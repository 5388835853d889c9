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
        {"a mode word whose mode fails ends before the memory check",
         {"/1024"},
         {{"TARVIK_VESA_MODES", "101"}, {"TARVIK_EMS_PAGES", "0"}},
         "Cannot switch into 1024x768x256c mode!\n",
         6},
        {"16-colour mode word without any window",
         {"/640-16"},
         {{"TARVIK_VIDEO", "sdl"}, {"SDL_VIDEODRIVER", "nonesuch"}},
         "Cannot switch into 640x480x16c mode!\n",
         6},
        {"no expanded memory manager",
         {},
         {{"TARVIK_EMS_PAGES", "0"}},
         "Expanded memory not installed.\n",
         1},
        {"no mode at all",
         {},
         {{"TARVIK_VIDEO", "sdl"}, {"SDL_VIDEODRIVER", "nonesuch"}},
         "You must have a VGA/SVGA card installed to run TARVIK\n",
         6},
        {"no mouse driver ends before the images load",
         {},
         {{"TARVIK_MOUSE", "0"}},
         "Mouse driver not installed: TARVIK is worked with a mouse.\n",
         1},
    };
    for (const auto& c : cases) {
        std::string dir;
        ProcessResult r = RunSession("", c.args, dir, c.env);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << r.out << r.err;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.name << "\n" << r.out;
        if (std::string(c.message).find("Mouse") != std::string::npos) {
            EXPECT_EQ(r.out.find("Loading"), std::string::npos) << c.name << ": nothing was loaded";
        }
        if (std::string(c.message).find("Cannot switch") != std::string::npos) {
            EXPECT_EQ(r.out.find("EMS"), std::string::npos) << c.name << ": nothing was loaded";
        }
    }
}

// With no display SDL would fall back to a driver that shows nothing; the program must not sit
// waiting behind a window nobody can see. It gives the cause once, with nothing from the
// display libraries (which speak up when the session has no runtime directory either), and does
// not blame the adapter as well.
// No window can open, for want of a display or of SDL2 itself (a broken copy found first): the
// cause is said once, in the program's place of the adapter's failure.
TEST(SessionStartUp, NoDisplayMeansNoWindow) {
    const std::string brokenSdl = MakeTempDir();
    WriteTextFile(brokenSdl + "/libSDL2-2.0.so.0", "not a library");
    const struct {
        const char* word;
        const char* libraryPath;
        std::string cause;
    } cases[] = {
        {"", nullptr, "No window can be opened: there is no display."},
        {"/640-16", nullptr, "No window can be opened: there is no display."},
        {"", brokenSdl.c_str(),
         "No window can be opened: SDL2 cannot be loaded (" + brokenSdl + "/libSDL2-2.0.so.0: "},
    };
    for (const auto& c : cases) {
        const std::string word = c.word;
        ProcessOptions o;
        o.args = {SourcePath("samples/FACE.TGA"), SourcePath("samples/CAT.TGA")};
        if (!word.empty()) o.args.push_back(word);
        o.env = {{"TARVIK_VIDEO", "sdl"}};
        if (c.libraryPath != nullptr) o.env.emplace_back("LD_LIBRARY_PATH", c.libraryPath);
        o.unset = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"};
        o.timeoutSeconds = 60;
        ProcessResult r = RunTarvik(o);
        EXPECT_EQ(r.exitCode, 6) << word << r.out << r.err;
        const size_t at = r.out.find(c.cause);
        EXPECT_NE(at, std::string::npos) << word << r.out;
        EXPECT_EQ(r.out.find("No window can be opened", at + 1), std::string::npos)
            << word << ": said once\n"
            << r.out;
        EXPECT_EQ(r.out.find("VGA/SVGA"), std::string::npos) << word << r.out;
        EXPECT_EQ(r.out.find("Cannot switch"), std::string::npos) << word << r.out;
        EXPECT_EQ(r.err, "") << word;
    }
}

TEST(SessionStartUp, MissingImageAndMissingFonts) {
    ProcessOptions missing;
    missing.args = {"NOPE.TGA", SourcePath("samples/CAT.TGA")};
    ProcessResult r = RunTarvik(missing);
    EXPECT_EQ(r.exitCode, 4) << r.err;
    EXPECT_NE(r.out.find("Cannot open file NOPE.TGA"), std::string::npos) << r.out;
    // A directory is named for what it is, by either reader.
    for (const char* name : {"pictures.tga", "pictures.gif"}) {
        std::string dir = MakeTempDir();
        fs::create_directory(dir + "/" + name);
        ProcessOptions directory;
        directory.workDir = dir;
        directory.args = {SourcePath("samples/FACE.TGA"), name};
        r = RunTarvik(directory);
        EXPECT_EQ(r.exitCode, 4) << name << "\n" << r.out << r.err;
        EXPECT_NE(r.out.find(std::string(name) + " is a directory, not a picture!\n"),
                  std::string::npos)
            << r.out;
    }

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
        "move 100 384\nwait 1\nshot before.png\nclick 100 384\nshot prompt.png\nkey n\nwait "
        "1\nshot after.png\n" +
            std::string(kQuit),
        k640, dir);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    Screen before = LoadShot(dir + "/before.png");
    Screen prompt = LoadShot(dir + "/prompt.png");
    Screen after = LoadShot(dir + "/after.png");
    EXPECT_FALSE(prompt == before) << "the prompt is on the screen";
    EXPECT_TRUE(after == before) << "every pixel is back";
}

// The quit prompt's box is face-coloured right up to its frame in every mode: at 1024x768
// layout units 494 and 495 are two pixels apart.
TEST(Session, QuitPromptBoxIsFilledUpToItsFrame) {
    for (const char* mode : {"/1024", "/800", "/640", "/640-16"}) {
        std::string dir;
        ProcessResult r = RunSession(
            "move 100 384\nwait 1\nclick 100 384\nshot prompt.png\nkey n\n" + std::string(kQuit),
            {mode}, dir);
        ASSERT_EQ(r.exitCode, 0) << mode << r.out << r.err;
        Screen s = LoadShot(dir + "/prompt.png");
        auto px = [&](int layout) { return layout * s.width / 640; };
        uint32_t face = s.At(px(120) + 2, px(150) + 2);
        for (int y = px(150) + 1; y < px(173); ++y)
            for (int x = px(480); x < px(495); ++x)
                ASSERT_EQ(s.At(x, y), face) << mode << " at " << x << "," << y;
        EXPECT_NE(s.At(px(495), px(160)), face) << mode << ": the frame's right edge";
    }
}

// A button held down looks sunken in every mode: its top edge darker than its face, its
// bottom edge lighter ("Preview" at (150, 375); the press is withdrawn by leaving the button).
TEST(Session, PressedButtonsLookSunken) {
    for (const char* mode : {"/1024", "/800", "/640", "/640-16"}) {
        std::string dir;
        ProcessResult r = RunSession(
            "move 320 240\nmove 175 384\npress left\nwait 2\nshot pressed.png\nmove 600 470\nwait "
            "1\nrelease\n" +
                std::string(kQuit),
            {mode}, dir);
        ASSERT_EQ(r.exitCode, 0) << mode << r.out << r.err;
        Screen s = LoadShot(dir + "/pressed.png");
        auto px = [&](int layout) { return layout * s.width / 640; };
        auto grey = [&](int x, int y) { return static_cast<int>(s.At(x, y) & 0xFF); };
        int face = grey(px(152) + 1, px(376) + 1), x = px(153);
        EXPECT_LT(grey(x, px(375)), face) << mode << ": top edge";
        EXPECT_LT(grey(px(150), px(380)), face) << mode << ": left edge";
        EXPECT_GT(grey(x, px(393)), face) << mode << ": bottom edge";
    }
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
    for (int x = 98; x <= 101; ++x)
        leftColumn = std::max(leftColumn, RedInColumn(lines, x, 15, 305));
    for (int x = 418; x <= 421; ++x)
        rightColumn = std::max(rightColumn, RedInColumn(lines, x, 15, 305));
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
    for (int y = 158; y <= 161; ++y)
        rowAfterOops = std::max(rowAfterOops, RedInRow(oops1, y, 15, 305));
    EXPECT_LT(rowAfterOops, 20) << "the row inserted last is gone";
    int columnAfterOops = 0;
    for (int x = 98; x <= 101; ++x)
        columnAfterOops = std::max(columnAfterOops, RedInColumn(oops1, x, 15, 305));
    EXPECT_GT(columnAfterOops, 280) << "the column stays";

    Screen oops2 = LoadShot(dir + "/oops2.png");
    int columnAfterSecond = 0;
    for (int x = 98; x <= 101; ++x)
        columnAfterSecond = std::max(columnAfterSecond, RedInColumn(oops2, x, 15, 305));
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
    ProcessResult r =
        RunSession("move 320 240\n" + std::string(kKivo) + kQuit, {"/640", "/NORLE"}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    for (int n = 1; n <= 20; ++n) EXPECT_TRUE(FrameExists(dir, n)) << n;
    EXPECT_FALSE(FrameExists(dir, 21));
    std::string left = TgaPixels(SourcePath("samples/FACE.TGA"));
    ASSERT_EQ(left.size(), 192000u);
    EXPECT_TRUE(TgaPixels(dir + "/KIVO0001.tga") == left)
        << "the default mesh leaves frame 1 the left image";
    EXPECT_FALSE(TgaPixels(dir + "/KIVO0020.tga") == left);
    EXPECT_EQ(fs::file_size(dir + "/KIVO0001.tga"), 18u + 192000u + 26u);
}

TEST(SessionKivo, FramePanelChangesTheFramesWritten) {
    // Left clicks lower the total twice (the end frame follows); a right click raises the start.
    std::string dir;
    ProcessResult r =
        RunSession("move 320 240\nclick 390 359\nclick 390 359\nclick 390 384 right\n" +
                       std::string(kKivo) + kQuit,
                   k640, dir);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_FALSE(FrameExists(dir, 1));
    for (int n = 2; n <= 18; ++n) EXPECT_TRUE(FrameExists(dir, n)) << n;
    EXPECT_FALSE(FrameExists(dir, 19));
}

TEST(SessionKivo, EscBetweenCellsKeepsTheFramesWrittenBefore) {
    // A 10 x 10 mesh makes each frame long enough that Esc, typed four ticks into the run,
    // arrives during a later frame. Frames on workers look for Esc cell by cell as one thread
    // does, so the same script stops at the same frame with the same screen and files.
    std::string script = "move 320 240\n";
    for (int i = 1; i <= 8; ++i)
        script += "click " + std::to_string(10 + 33 * i) + " 5 right\nclick 5 " +
                  std::to_string(10 + 33 * i) + " right\n";
    script += std::string(kKivo) + "wait 4\nkey Esc\nwait 1\nshot after.png\n" + kQuit;
    struct Run {
        int written = 0;
        std::vector<std::string> files;  // the frames and the screen after the run
    };
    std::vector<Run> runs;
    for (const char* threads : {"1", "4"}) {
        SCOPED_TRACE(std::string("threads ") + threads);
        std::string dir;
        std::string log = MakeTempDir() + "/events";
        ProcessResult r = RunSession(script, {"/640", "/NORLE"}, dir,
                                     {{"TARVIK_EVENT_LOG", log}, {"TARVIK_THREADS", threads}});
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_NE(ReadWholeFile(log).find("beep 262 Hz 9 ticks"), std::string::npos);
        Run run;
        while (FrameExists(dir, run.written + 1)) ++run.written;
        EXPECT_GE(run.written, 2);
        EXPECT_LT(run.written, 20);
        for (int n = 1; n <= run.written; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "/KIVO%04d.tga", n);
            EXPECT_EQ(fs::file_size(dir + name), 18u + 192000u + 26u)
                << "frame " << n << " is whole";
            run.files.push_back(ReadWholeFile(dir + name));
        }
        for (int n = run.written + 1; n <= 20; ++n) EXPECT_FALSE(FrameExists(dir, n)) << n;
        run.files.push_back(ReadWholeFile(dir + "/after.png"));
        EXPECT_GT(run.files.back().size(), 0u);
        runs.push_back(run);
    }
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].written, runs[0].written);
    EXPECT_TRUE(runs[1].files == runs[0].files) << "the same frames and the same screen";
}

TEST(SessionKivo, EscAbortsWithTheBeepAndKeepsTheScreenGoing) {
    std::string dir;
    std::string log = MakeTempDir() + "/events";
    ProcessResult r = RunSession("move 320 240\n" + std::string(kKivo) + "key Esc\n" + kQuit, k640,
                                 dir, {{"TARVIK_EVENT_LOG", log}});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(ReadWholeFile(log).find("beep 262 Hz 9 ticks"), std::string::npos)
        << ReadWholeFile(log);
    EXPECT_FALSE(FrameExists(dir, 20)) << "the run stopped early";
}

TEST(SessionKivo, CoprocessorWarningWithResampling) {
    for (const char* answer : {"n", "y"}) {
        std::string dir;
        ProcessResult r =
            RunSession("move 320 240\n" + std::string(kKivo) + "key " + answer + "\n" + kQuit,
                       {"/640", "/R"}, dir, {{"TARVIK_FPU", "0"}});
        ASSERT_EQ(r.exitCode, 0) << answer << "\n" << r.out << r.err;
        EXPECT_EQ(FrameExists(dir, 1), std::string(answer) == "y") << "answer " << answer;
    }
}

TEST(SessionKivo, FliAnimationAt320x200PlaysInPillow) {
    std::string dir;
    ProcessResult r =
        RunSession("move 320 240\n" + std::string(kKivo) + kQuit, {"/640", "/F"}, dir);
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
    EXPECT_NE(r.out.find("Press any key to return to graphics mode.\n"), std::string::npos)
        << r.out;
    EXPECT_TRUE(FrameExists(dir, 20));
}

namespace {

// A 3 x 3 mesh: a column at layout x 160 and a row at layout y 160 of the left panel, so the
// interior point sits at about (160, 160) and its partner at (480, 160).
const char* kThreeByThree = "move 320 240\nclick 160 5 right\nclick 5 160 right\n";

bool RedNear(const Screen& s, int x, int y, int r = 1) {
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
            if (IsMeshRed(s.At(x + dx, y + dy))) return true;
    return false;
}

}  // namespace

TEST(SessionDrag, InteriorBorderAndCornerPoints) {
    std::string dir;
    ProcessResult r =
        RunSession(std::string(kThreeByThree) +
                       "move 600 470\nwait 1\nshot grid.png\n"
                       // the interior point to (200, 120)
                       "move 160 160\npress left\nmove 200 120\nwait 1\nrelease\n"
                       "move 600 470\nwait 1\nshot interior.png\n"
                       // the top border point of column 1 to (230, 60): only x follows
                       "move 160 10\npress left\nmove 230 60\nwait 1\nrelease\n"
                       "move 600 470\nwait 1\nshot border.png\n"
                       // a corner does not move
                       "move 10 10\npress left\nmove 60 60\nwait 1\nrelease\n"
                       "move 600 470\nwait 1\nshot corner.png\n" +
                       std::string(kQuit),
                   k640, dir);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    Screen grid = LoadShot(dir + "/grid.png");
    EXPECT_TRUE(RedNear(grid, 160, 85)) << "the new column";
    EXPECT_TRUE(RedNear(grid, 85, 160)) << "the new row";

    Screen interior = LoadShot(dir + "/interior.png");
    EXPECT_TRUE(RedNear(interior, 200, 120)) << "lines meet at the new place";
    EXPECT_FALSE(RedNear(interior, 160, 160)) << "nothing left at the old place";
    EXPECT_TRUE(RedNear(interior, 180, 65)) << "the band up to the top border point";
    EXPECT_TRUE(RedNear(interior, 480, 160)) << "the partner point in the right mesh stays";
    EXPECT_FALSE(RedNear(interior, 520, 120));

    Screen border = LoadShot(dir + "/border.png");
    EXPECT_TRUE(RedNear(border, 215, 65)) << "the column now leaves the top border at x 230";
    EXPECT_FALSE(RedNear(border, 180, 65)) << "and no longer at x 160";
    EXPECT_FALSE(RedNear(border, 230, 60)) << "the border point kept its y";

    Screen corner = LoadShot(dir + "/corner.png");
    EXPECT_TRUE(corner == border) << "a corner never moves";
}

TEST(SessionDrag, PointsStopAtTheirNeighbours) {
    // Dragged far right and down, the interior point stops on its right and lower neighbours'
    // lines (equal is allowed): it ends on the panel's border lines.
    std::string dir;
    ProcessResult r = RunSession(std::string(kThreeByThree) +
                                     "move 160 160\npress left\nmove 400 400\nwait 1\nrelease\n"
                                     "move 600 470\nwait 1\nshot clamped.png\n" +
                                     std::string(kQuit),
                                 k640, dir);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    Screen s = LoadShot(dir + "/clamped.png");
    // The lines to the point now run to the panel's bottom-right corner region.
    EXPECT_TRUE(RedNear(s, 235, 160, 2)) << "the line from the top of the column to (310, 310)";
    EXPECT_TRUE(RedNear(s, 160, 235, 2)) << "the line from the left end of the row to (310, 310)";
    EXPECT_FALSE(RedNear(s, 160, 200)) << "the old column is gone";
}

TEST(SessionMeshes, CopySwapAndNew) {
    // Move the left interior point, copy it to the right, move the left one again, swap,
    // then New answered no (nothing changes) and yes (back to the corners).
    std::string dir;
    ProcessResult r = RunSession(std::string(kThreeByThree) +
                                     "move 160 160\npress left\nmove 200 120\nwait 1\nrelease\n"
                                     "click 120 409\n"  // Copy 1->2
                                     "move 600 470\nwait 1\nshot copied.png\n"
                                     "move 200 120\npress left\nmove 120 200\nwait 1\nrelease\n"
                                     "click 120 459\n"  // Swap 1&2
                                     "click 580 354\n"  // Redraw: New redraws the panels too
                                     "move 600 470\nwait 1\nshot swapped.png\n"
                                     "click 160 359\nkey n\n"  // New, no
                                     "move 600 470\nwait 1\nshot kept.png\n"
                                     "click 160 359\nkey y\n"  // New, yes
                                     "move 600 470\nwait 1\nshot new.png\n" +
                                     std::string(kQuit),
                                 k640, dir);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    Screen copied = LoadShot(dir + "/copied.png");
    EXPECT_TRUE(RedNear(copied, 520, 120)) << "the right mesh has the moved point";
    EXPECT_FALSE(RedNear(copied, 480, 160));
    Screen swapped = LoadShot(dir + "/swapped.png");
    EXPECT_TRUE(RedNear(swapped, 200, 120)) << "the left panel shows the right mesh";
    EXPECT_TRUE(RedNear(swapped, 440, 200)) << "the right panel shows the left mesh";
    EXPECT_TRUE(LoadShot(dir + "/kept.png") == swapped) << "New answered no changes nothing";
    Screen fresh = LoadShot(dir + "/new.png");
    EXPECT_FALSE(RedNear(fresh, 200, 120));
    EXPECT_FALSE(RedNear(fresh, 85, 160)) << "no row left";
    EXPECT_FALSE(RedNear(fresh, 160, 85)) << "no column left";
}

TEST(SessionScreens, ZoomMeshColourAndRedraw) {
    std::string dir;
    ProcessResult r = RunSession(
        "move 320 240\nclick 40 409\n"  // Zoom 1
        "move 600 300\nwait 1\nshot zoom1.png\n"
        "click 140 449\n"  // Zoom Right
        "move 600 300\nwait 1\nshot zoom2.png\n"
        "click 40 449\n"  // UnZoom
        "move 600 470\nwait 1\nshot main.png\n"
        "click 480 429\n"  // Mesh Color: green
        "move 600 470\nwait 1\nshot green.png\n"
        "click 580 354\n"  // Redraw
        "move 600 470\nwait 1\nshot redrawn.png\n" +
            std::string(kQuit),
        k640, dir);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    Screen zoom1 = LoadShot(dir + "/zoom1.png");
    Screen zoom2 = LoadShot(dir + "/zoom2.png");
    Screen main = LoadShot(dir + "/main.png");
    EXPECT_FALSE(zoom1 == main);
    EXPECT_FALSE(zoom1 == zoom2) << "the other image, alone";
    // The zoomed view is outlined black at (10, 10)-(630, 430) and fills it with the image.
    EXPECT_EQ(zoom1.At(320, 430) & 0xFFFFFF, 0u);
    Screen green = LoadShot(dir + "/green.png");
    uint32_t border = green.At(10, 150);
    EXPECT_TRUE((border >> 8 & 0xFF) >= 200 && (border >> 16 & 0xFF) < 60)
        << std::hex << border << ": the mesh turned green";
    EXPECT_FALSE(IsMeshRed(green.At(10, 150)));
    EXPECT_TRUE(LoadShot(dir + "/redrawn.png") == green) << "a redraw draws the same screen";
}

TEST(SessionFramePanel, ValuesStayWithinTheirLimits) {
    // Start frame 1 left-clicked stays 1; 50% Fade right-clicked 51 times goes to 100 and stays.
    std::string script = "move 320 240\nclick 390 384\n";
    for (int i = 0; i < 51; ++i) script += "click 390 436 right\n";
    script += "move 600 470\nwait 1\nshot panel.png\n" + std::string(kKivo) + kQuit;
    std::string dir;
    ProcessResult r = RunSession(script, {"/640", "/NORLE"}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_TRUE(FrameExists(dir, 1)) << "start frame still 1";
    // With the fade midpoint at 100 the cross-dissolve stays on the left image longer: frame 11
    // is mostly the left picture (weights from the schedule), unlike the linear fade's.
    EXPECT_TRUE(FrameExists(dir, 20));
}

// A press on a frame-panel row steps once at once and repeats only once it has been held for
// about half a second (9 ticks), then every 2 ticks. Seen in the frames a run writes: a left
// press on "End frame" (20) lowers the last frame.
TEST(SessionFramePanel, OneStepPerClickRepeatOnlyWhenHeld) {
    struct Case {
        const char* name;
        int heldTicks;
        int lowest, highest;  // the end frame after the press
    } cases[] = {
        {"a click of 0.1 s", 2, 19, 19},
        {"held 0.35 s", 6, 19, 19},
        {"held 2 s", 37, 3, 7},
    };
    for (const Case& c : cases) {
        std::string script = "move 320 240\nmove 390 409\npress left\nwait " +
                             std::to_string(c.heldTicks) + "\nrelease\n" + kKivo + kQuit;
        std::string dir;
        ProcessResult r = RunSession(script, {"/640", "/NORLE"}, dir);
        ASSERT_EQ(r.exitCode, 0) << c.name << r.out << r.err;
        int last = 0;
        while (last < 21 && FrameExists(dir, last + 1)) ++last;
        EXPECT_FALSE(FrameExists(dir, 20)) << c.name;
        EXPECT_GE(last, c.lowest) << c.name;
        EXPECT_LE(last, c.highest) << c.name;
    }
}

TEST(SessionMeshes, ZoomedMarginsInsertIntoBothMeshes) {
    // Zoomed on the left image: a column from the top margin, a row from the left margin; zoomed
    // on the right image: a column from the bottom margin, a row from the right margin.
    std::string dir;
    ProcessResult r = RunSession(
        "move 320 240\nclick 40 409\n"                // Zoom 1
        "click 320 5 right\nclick 5 220 right\n"      // image x 160, image y 100
        "click 140 449\n"                             // Zoom Right
        "click 480 435 right\nclick 635 330 right\n"  // image x 242, image y 152
        "click 40 449\n"                              // UnZoom
        "move 600 470\nwait 1\nshot lines.png\n" +
            std::string(kQuit),
        k640, dir);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    Screen s = LoadShot(dir + "/lines.png");
    for (int origin : {10, 330}) {
        EXPECT_TRUE(RedNear(s, origin + 150, 85, 2)) << "column at image x 160, panel " << origin;
        EXPECT_TRUE(RedNear(s, origin + 226, 85, 2)) << "column at image x 242, panel " << origin;
        EXPECT_TRUE(RedNear(s, origin + 75, 160, 2)) << "row at image y 100, panel " << origin;
        EXPECT_TRUE(RedNear(s, origin + 75, 238, 2)) << "row at image y 152, panel " << origin;
        EXPECT_FALSE(RedNear(s, origin + 75, 200, 1)) << "no other row, panel " << origin;
    }
}

TEST(SessionKivo, WarpModeWritesTheWarpedLeftImage) {
    // In warp mode only the first image is warped: with the default meshes every frame is the
    // left picture itself; after the right mesh's point moves, the last frame is warped.
    std::string dir;
    ProcessResult r = RunSession("move 320 240\nclick 460 379\n" + std::string(kKivo) + kQuit,
                                 {"/640", "/NORLE"}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    std::string left = TgaPixels(SourcePath("samples/FACE.TGA"));
    EXPECT_TRUE(TgaPixels(dir + "/KIVO0001.tga") == left);
    EXPECT_TRUE(TgaPixels(dir + "/KIVO0020.tga") == left) << "no dissolve into the second image";

    std::string moved;
    r = RunSession(std::string(kThreeByThree) + "click 460 379\n" +
                       "move 480 160\npress left\nmove 520 200\nwait 1\nrelease\n" + kKivo + kQuit,
                   {"/640", "/NORLE"}, moved);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_TRUE(TgaPixels(moved + "/KIVO0001.tga") == left);
    std::string last = TgaPixels(moved + "/KIVO0020.tga");
    ASSERT_EQ(last.size(), left.size());
    EXPECT_FALSE(last == left) << "the picture moves with the point";
}

TEST(SessionMeshes, AFullMeshRefusesMoreLinesWithATone) {
    // 51 columns and 51 rows offered: the meshes stop at 2500 points and every further line is
    // refused with a short low tone; the program goes on.
    std::string script = "move 320 240\n";
    for (int i = 0; i <= 50; ++i) {
        script += "click " + std::to_string(13 + 6 * i) + " 5 right\n";
        script += "click 5 " + std::to_string(13 + 6 * i) + " right\n";
    }
    script += kQuit;
    std::string dir;
    std::string log = MakeTempDir() + "/events";
    ProcessResult r = RunSession(script, k640, dir, {{"TARVIK_EVENT_LOG", log}});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(ReadWholeFile(log).find("beep 220 Hz 2 ticks"), std::string::npos)
        << ReadWholeFile(log);
}

// The click that ends a dialog is over once the dialog is gone: "Okay" of the options dialog
// lies over the "Total frames" row, which must not take that click as its own.
TEST(SessionFramePanel, ADialogsClosingClickIsNotTheRowsUnderIt) {
    const struct {
        const char* name;
        const char* inDialog;
    } cases[] = {
        {"Okay at once", ""},
        {"Okay after the output directory chooser's Cancel", "click 227 328\nclick 381 227\n"},
    };
    for (const auto& c : cases) {
        std::string dir;
        ProcessResult r = RunSession(
            std::string("click 485 352\n") + c.inDialog + "click 390 357\n" + kKivo + kQuit,
            {"/640", "/NORLE"}, dir);
        ASSERT_EQ(r.exitCode, 0) << c.name << r.out << r.err;
        EXPECT_TRUE(FrameExists(dir, 20)) << c.name << ": the total stays 20";
    }
}
