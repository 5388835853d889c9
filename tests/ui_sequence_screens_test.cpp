// What a frame run shows in graphics mode: the progress box and bar, the captions and times,
// the message boxes, the FLI box, the coprocessor warning, the way back from a text-display run,
// and the percentage of the colour mapping. The installed hooks are wrapped so that the screen
// can be looked at the moment each one has drawn.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/kivo.h"
#include "image/colour_reduction.h"
#include "morph/frame_sequence.h"
#include "morph/sequence_display.h"
#include "platform/keyboard.h"
#include "platform/png_file.h"
#include "process_runner.h"
#include "tests/ui_screen_fixture.h"
#include "ui/fonts.h"
#include "ui/frames.h"
#include "ui/palette.h"
#include "ui/sequence_screens.h"

using namespace screen_test;
namespace fs = std::filesystem;

namespace {

using Screen = std::vector<uint8_t>;

// The hooks in InstallSpy are lambdas that capture nothing, so all they record has to live in
// static members. InstallSpy empties the recordings and barTo before a run; keyAtCoprocessor and
// shot are left alone, so a test sets those itself.
struct Spy {
    static inline SequenceDisplay real;
    static inline std::vector<std::string> calls;
    // Copies of the whole screen, one entry for each call of the matching hook, except that
    // messages gets two: the screen before the box and the screen with it.
    static inline std::vector<Screen> captions, warpDone, combining, frameDone, messages,
        afterMessages, fli, coprocessor;
    // Where the bar stood at each showWarpTime call. It has to be kept apart from barTo, which
    // goes back to 0 when combining starts.
    static inline std::vector<int> lastBarBeforeWarpTime;
    // The end of the latest advanceBar step, which the next step must start from.
    static inline int barTo = 0;
    static inline std::vector<std::string> captionTexts, messageTexts, fliTexts;
    static inline std::vector<std::pair<int, int>> fliBars;  // done, total
    static inline std::vector<Screen> fliBarScreens;
    static inline int keyAtCoprocessor = 'n';
    static inline std::string shot;  // a screenshot of the first full bar, to look at
};

// Wraps the drawing hooks so that each still draws and also leaves a record. Call it before the
// run and before anything else that has to go through the wrappers; it can be called again for a
// second screen mode in the same test.
void InstallSpy() {
    // The drawing hooks are installed afresh before they are copied to real. Without this, a
    // second call would copy the wrappers themselves into real, and each wrapper would then call
    // itself without end.
    InstallSequenceDisplay();
    Spy::real = sequenceDisplay;
    Spy::calls.clear();
    for (auto* v : {&Spy::captions, &Spy::warpDone, &Spy::combining, &Spy::frameDone,
                    &Spy::messages, &Spy::afterMessages, &Spy::fli, &Spy::coprocessor})
        v->clear();
    Spy::lastBarBeforeWarpTime.clear();
    Spy::captionTexts.clear();
    Spy::messageTexts.clear();
    Spy::fliTexts.clear();
    Spy::fliBars.clear();
    Spy::fliBarScreens.clear();
    Spy::barTo = 0;
    SequenceDisplay& d = sequenceDisplay;
    // The key is pushed from inside the hook, after the warning is drawn, so the answer is there
    // when the run asks for it. A key pushed before PrepareRun would be lost, since that clears
    // the buffer.
    d.showCoprocessorWarning = [] {
        Spy::real.showCoprocessorWarning();
        Spy::coprocessor.push_back(ScreenIndexes());
        platform::PushKey(Spy::keyAtCoprocessor);
    };
    d.showCaption = [](const char* text) {
        Spy::real.showCaption(text);
        Spy::captionTexts.push_back(text);
        Spy::captions.push_back(ScreenIndexes());
    };
    // A step that ended at 128 must be followed by one that starts at 128; a gap or an overlap in
    // the warping passes shows up here, at the step that made it.
    d.advanceBar = [](int from, int to) {
        EXPECT_EQ(from, Spy::barTo) << "the bar grows from where it ended";
        Spy::real.advanceBar(from, to);
        Spy::barTo = to;
    };
    // Unlike most of the wrappers, this one copies the screen before the real hook draws, because
    // the grown bar is what the tests want to see. The screenshot name is cleared once used, so
    // only the first bar of a run is written to a file.
    d.showWarpTime = [](double s) {
        if (!Spy::shot.empty()) {
            EXPECT_TRUE(platform::WriteScreenshot(Spy::shot.c_str()));
            Spy::shot.clear();
        }
        Spy::warpDone.push_back(ScreenIndexes());
        Spy::lastBarBeforeWarpTime.push_back(Spy::barTo);
        Spy::real.showWarpTime(s);
    };
    // The next advanceBar starts again from 0 after this stage, so barTo is reset here and again
    // in showFrameDone; otherwise the check in advanceBar would fail on the following frame.
    d.showCombining = [] {
        Spy::real.showCombining();
        Spy::combining.push_back(ScreenIndexes());
        Spy::barTo = 0;
    };
    d.showFrameDone = [](double s) {
        Spy::real.showFrameDone(s);
        Spy::frameDone.push_back(ScreenIndexes());
        Spy::barTo = 0;
    };
    // Message n leaves its two screens at messages[2n] and messages[2n + 1]. The space is pushed
    // after the drawing so that a wait for a key finds one.
    d.showMessage = [](const char* text) {
        Spy::calls.push_back("message");
        Spy::messages.push_back(ScreenIndexes());  // the screen before
        Spy::real.showMessage(text);
        Spy::messageTexts.push_back(text);
        Spy::messages.push_back(ScreenIndexes());
        platform::PushKey(' ');
    };
    // Copied after the real hook has run, so the entry can be compared with the screen from before
    // the box.
    d.closeMessage = [] {
        Spy::real.closeMessage();
        Spy::afterMessages.push_back(ScreenIndexes());
    };
    d.showFliText = [](const char* text) {
        Spy::real.showFliText(text);
        Spy::fliTexts.push_back(text);
        Spy::fli.push_back(ScreenIndexes());
    };
    d.showFliBar = [](int done, int total) {
        Spy::real.showFliBar(done, total);
        Spy::fliBars.emplace_back(done, total);
        Spy::fliBarScreens.push_back(ScreenIndexes());
    };
    // Shares the calls list with showMessage, which keeps the order of the two kinds of call and
    // lets a test ask what came last.
    d.redrawMainScreen = [] {
        Spy::calls.push_back("main screen");
        Spy::real.redrawMainScreen();
    };
}

// What an earlier run left is deleted first, so a test that finds an output file, or an empty
// directory, knows that this run is the cause.
std::string FreshDir(const std::string& name) {
    fs::path dir = fs::path(ScratchPath("sequence_" + name));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

// Sets the frame range and the output names, then draws the main screen the run starts from. Call
// it after SetUpScreen, and take any "before" picture after it, since it redraws. The range picks
// frames out of 4: start 2 and end 3 write SEQ0002 and SEQ0003 but are captioned as frames 1 and 2
// of 2.
void PrepareRun(const std::string& dir, int start, int end, int warpMode) {
    settings.outputDir = dir;
    settings.tgaPrefix = "SEQ";
    settings.frames.totalFrames = 4;
    settings.frames.startFrame = static_cast<int16_t>(start);
    settings.frames.endFrame = static_cast<int16_t>(end);
    settings.warpMode = static_cast<int16_t>(warpMode);
    FillButtonGroups();
    DrawMainScreen();
    // Keys left over from an earlier step must not answer a question in this run.
    platform::ClearKeyBuffer();
}

// Positions in the tests are layout units; going through this function lets the same numbers serve
// every screen mode.
int Px(int layout) {
    return LayoutToPixel(layout);
}
// One byte per pixel, row after row. The width is that of the current mode, so a screen must be
// read while the mode it was copied in is still set; x and y are not checked.
uint8_t At(const Screen& s, int x, int y) {
    return s[static_cast<size_t>(y) * platform::videoAdapter.width + x];
}

// The pixels of a layout rectangle (corners included) of one screen against another.
void ExpectRegionEqual(const Screen& got, const Screen& want, int x1, int y1, int x2, int y2,
                       const std::string& name) {
    for (int y = Px(y1); y <= Px(y2); ++y)
        for (int x = Px(x1); x <= Px(x2); ++x)
            if (At(got, x, y) != At(want, x, y)) {
                ADD_FAILURE() << name << ": pixel (" << x << ", " << y << ") is "
                              << int(At(got, x, y)) << ", expected " << int(At(want, x, y));
                // One wrong pixel is enough for a report; going on could give a failure for each
                // pixel of the box.
                return;
            }
}

// The bar interior: the pointer colour from x 192 to 192 + width (layout), rows 224..237,
// black elsewhere inside (191,223)-(449,238); `top` moves it down or up from 223.
void ExpectBar(const Screen& s, int width, const std::string& name, int top = 223) {
    for (int y = Px(top); y <= Px(top + 15); ++y)
        for (int x = Px(191); x <= Px(449); ++x) {
            // Both ends count: width 64 fills layout columns 192 to 256, and the full 256 reaches
            // 448, leaving column 449 black. Width 0 needs its own test, as the range would
            // otherwise still hold column 192.
            bool filled = width > 0 && x >= Px(192) && x <= Px(192 + width) && y >= Px(top + 1) &&
                          y <= Px(top + 14);
            int want = filled ? uiColors.pointer : 0;
            if (At(s, x, y) != want) {
                ADD_FAILURE() << name << ": bar pixel (" << x << ", " << y << ") is "
                              << int(At(s, x, y)) << ", expected " << want << " for width "
                              << width;
                return;
            }
        }
}

// The raised frame of a layout rectangle: light top and left, dark bottom and right (sampled
// along each side, away from the corners).
void ExpectFrame(const Screen& s, int x1, int y1, int x2, int y2, const std::string& name) {
    // The middle of each side: for the box (150,140)-(489,264) that is x 319 and y 202.
    int mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
    EXPECT_EQ(At(s, Px(mx), Px(y1)), uiColors.light) << name << " top";
    EXPECT_EQ(At(s, Px(x1), Px(my)), uiColors.light) << name << " left";
    EXPECT_EQ(At(s, Px(mx), Px(y2)), uiColors.dark) << name << " bottom";
    EXPECT_EQ(At(s, Px(x2), Px(my)), uiColors.dark) << name << " right";
}

class SequenceScreens : public ::testing::Test {
  protected:
    // Other tests run frame sequences without a screen: the hooks go back to drawing nothing.
    void TearDown() override {
        // The hooks and settings are globals that outlive a test. TearDown also runs after a
        // failed ASSERT, so an aborted test does not leave its wrappers behind.
        sequenceDisplay = SequenceDisplay{};
        mapPercentHooks = MapPercentHooks{};
        settings = Settings{};
    }
};

}  // namespace

TEST_F(SequenceScreens, ProgressBoxBarCaptionsAndTimes) {
    for (const char* word : {"/1024", "/640"}) {
        SetUpScreen(word);
        InstallSpy();
        // word + 1 skips the slash, which would otherwise be a path separator; "/640" gives the
        // directory ending in "progress640".
        std::string dir = FreshDir(std::string("progress") + (word + 1));
        PrepareRun(dir, 2, 3, 0);
        // Taken after PrepareRun and before the run, as the reference for the pixels outside the
        // box.
        Screen mainScreen = ScreenIndexes();
        if (std::string(word) == "/1024") Spy::shot = ScratchPath("sequence_bar_1024.png");
        Kivo();
        Screen end = ScreenIndexes();

        // An ASSERT, because the lines below index both entries.
        ASSERT_EQ(Spy::captions.size(), 2u) << word;
        EXPECT_EQ(Spy::captionTexts[0], "Morphing frame 1 of 2");
        EXPECT_EQ(Spy::captionTexts[1], "Morphing frame 2 of 2");
        const Screen& first = Spy::captions[0];
        ExpectFrame(first, 150, 140, 489, 264, std::string(word) + " box");
        ExpectFrame(first, 190, 222, 450, 239, std::string(word) + " bar frame");
        ExpectBar(first, 0, std::string(word) + " empty bar");
        // Outside the box the main screen is untouched.
        for (int y = 0; y < platform::videoAdapter.height; y += 7)
            for (int x = 0; x < platform::videoAdapter.width; x += 5)
                if ((x < Px(150) || x > Px(489) || y < Px(140) || y > Px(264)) &&
                    At(first, x, y) != At(mainScreen, x, y)) {
                    ADD_FAILURE() << word << ": (" << x << ", " << y << ") outside the box changed";
                    // The break leaves only the inner loop; a y beyond any screen height ends the
                    // outer one too, so a single failure is reported.
                    y = 1 << 20;
                    break;
                }

        ASSERT_EQ(Spy::warpDone.size(), 2u) << word;
        for (size_t k = 0; k < 2; ++k) {
            // The end value is only required to pass 200, while the next check compares the drawn
            // bar with the exact value the hook was given.
            EXPECT_GT(Spy::lastBarBeforeWarpTime[k], 200) << word << ": both passes fill the bar";
            ExpectBar(Spy::warpDone[k], Spy::lastBarBeforeWarpTime[k],
                      std::string(word) + " bar after warping");
            ExpectBar(Spy::combining[k], 0, std::string(word) + " bar cleared for combining");
            ExpectBar(Spy::frameDone[k], 0, std::string(word) + " bar after the frame");
            ExpectFrame(Spy::frameDone[k], 190, 222, 450, 239,
                        std::string(word) + " bar frame redrawn");
        }

        // The texts, at their places: the same drawing on a fresh box gives the same pixels.
        FillArea(150, 140, 489, 264, uiColors.face);
        // The expected picture is painted over the live screen with the same drawing functions.
        // That is harmless, because the run's screens are separate copies, and it avoids storing
        // reference images.
        DrawFrame(150, 140, 489, 264);
        FillArea(191, 223, 449, 238, 0);
        DrawFrame(190, 222, 450, 239);
        DrawText(158, 148, "Morphing frame 1 of 2");
        DrawText(163, 166, "Warping images");
        ExpectRegionEqual(first, ScreenIndexes(), 150, 140, 489, 264,
                          std::string(word) + " first caption");
        FillArea(151, 141, 486, 260, uiColors.face);
        FillArea(191, 223, 449, 238, 0);
        DrawFrame(190, 222, 450, 239);
        Screen cleared = ScreenIndexes();
        // "Last frame: x.x Seconds": the digits depend on the time, the text's start does not.
        DrawText(163, 242, "Last frame: ");
        Screen lastFrame = ScreenIndexes();
        // The region stops at column 220, inside the fixed label and ahead of the changing digits.
        ExpectRegionEqual(Spy::frameDone[1], lastFrame, 151, 241, 220, 259,
                          std::string(word) + " last frame text");
        FillArea(151, 141, 486, 260, uiColors.face);
        FillArea(191, 223, 449, 238, 0);
        DrawFrame(190, 222, 450, 239);
        // Rows 141 to 240 hold the captions and the bar but stop short of the time line at 242, so
        // this proves that the captions were wiped while the time stays.
        ExpectRegionEqual(Spy::frameDone[1], cleared, 151, 141, 486, 240,
                          std::string(word) + " caption area cleared");

        // The run ends on the main screen, drawn afresh.
        DrawMainScreen();
        // Any pixel of the progress box left behind would differ from a freshly drawn main screen.
        EXPECT_TRUE(end == ScreenIndexes()) << word;
        EXPECT_TRUE(fs::exists(fs::path(dir) / "SEQ0002.tga") &&
                    fs::exists(fs::path(dir) / "SEQ0003.tga"))
            << word;
    }
}

TEST_F(SequenceScreens, FliNeeds320x200) {
    // The samples are 320x200; a working size of 161x97 is made here with encoded pixels.
    SetUpScreen("/800");
    ResetExpandedMemory();
    // The size is set before the calls that follow, since they take no size argument and rely on
    // the settings.
    settings.workWidth = 161;
    settings.workHeight = 97;
    AllocateImageStore();
    FillRowStartTable();
    SetPanelScaleForPanels();
    std::vector<uint8_t> row(3 * 161), index(161);
    for (int slot = 0; slot < 2; ++slot)
        for (int y = 0; y < 97; ++y) {
            for (int x = 0; x < 161; ++x) {
                // The two pictures differ by 90 in this channel. The largest value is 160 + 90 =
                // 250, so nothing wraps around in the byte.
                row[3 * x] = static_cast<uint8_t>(x + slot * 90);
                row[3 * x + 1] = static_cast<uint8_t>(y * 2);
                row[3 * x + 2] = static_cast<uint8_t>(x ^ y);
                index[x] = static_cast<uint8_t>((x + y) % 64);
            }
            // Colour rows of both pictures share one numbering, so the second starts at row 97.
            // Index rows start from 0 in each picture, which is chosen by 1 or 2 instead.
            WriteRgbRow(row.data(), 0, slot * 97 + y, 161);
            WriteIndexRow(index.data(), y, slot + 1);
        }
    MakeMeshes();
    InstallSpy();
    std::string dir = FreshDir("fli_size");
    settings.makeFli = 1;
    PrepareRun(dir, 1, 1, 1);
    Kivo();

    ASSERT_EQ(Spy::messageTexts.size(), 1u);
    EXPECT_EQ(Spy::messageTexts[0], "Images must be 320x200 for FLI output!");
    const Screen& before = Spy::messages[0];
    const Screen& shown = Spy::messages[1];
    ExpectFrame(shown, 100, 150, 514, 173, "message box");
    // Box and text as drawn afresh: face, frame, the text centred on 305 at 154.
    FillArea(100, 150, 514, 173, uiColors.face);
    DrawFrame(100, 150, 514, 173);
    const char* text = "Images must be 320x200 for FLI output!";
    DrawText(305 - TextWidth(text) / 2, 154, text);
    ExpectRegionEqual(shown, ScreenIndexes(), 100, 150, 514, 173, "message");
    // The start values make the first black pixel set both ends. If no text was drawn at all, the
    // middle comes out at 524287.5 and the check below fails, as it should.
    int left = 1 << 20, right = -1;
    for (int y = Px(154); y <= Px(172); ++y)
        for (int x = Px(101); x < Px(514); ++x)
            if (At(shown, x, y) == 0) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_NEAR((left + right) / 2.0, Px(305), 4.0) << "centred";
    // Closing gives back what was under the box.
    ASSERT_EQ(Spy::afterMessages.size(), 1u);
    // The copy made after closing must match the one made just before the box was drawn, over the
    // whole screen.
    EXPECT_EQ(Spy::afterMessages[0], before);
    // The wrong size only costs the FLI: the frame itself is still written, so a run does not lose
    // its pictures.
    EXPECT_FALSE(fs::exists(fs::path(dir) / "SEQ.fli"));
    EXPECT_TRUE(fs::exists(fs::path(dir) / "SEQ0001.tga"));
}

TEST_F(SequenceScreens, FliBoxAndItsTexts) {
    SetUpScreen("/640");
    InstallSpy();
    std::string dir = FreshDir("fli_box");
    settings.makeFli = 1;
    PrepareRun(dir, 1, 2, 1);
    Kivo();
    EXPECT_TRUE(Spy::messageTexts.empty());
    ASSERT_GE(Spy::fliTexts.size(), 4u);
    EXPECT_EQ(Spy::fliTexts[0], "Counting colors in frame 1 of 2");
    const Screen& s = Spy::fli[0];
    ExpectFrame(s, 140, 140, 500, 194, "FLI box");
    // The fill ends at column 499 because the right side of the frame is drawn on column 500.
    FillArea(140, 140, 499, 194, uiColors.face);
    DrawFrame(140, 140, 500, 194);
    DrawText(158, 148, "Counting colors in frame 1 of 2");
    ExpectRegionEqual(s, ScreenIndexes(), 140, 140, 500, 194, "FLI box text");
    EXPECT_TRUE(fs::exists(fs::path(dir) / "SEQ.fli"));
}

// The videos' box: the FLI box with "Encoding frame N of M" and a bar under it that grows
// to full with the frames the encoder has finished.
TEST_F(SequenceScreens, VideoBoxShowsItsLineAndABar) {
    SetUpScreen("/640");
    InstallSpy();
    std::string dir = FreshDir("video_box");
    settings.makeGif = 1;
    PrepareRun(dir, 1, 4, 1);
    Kivo();
    EXPECT_TRUE(Spy::messageTexts.empty());
    ASSERT_FALSE(Spy::fliBars.empty());
    for (size_t i = 0; i < Spy::fliBars.size(); ++i) {
        EXPECT_EQ(Spy::fliBars[i].second, 4);
        if (i > 0) {
            // Strictly greater, so a repeated value for the same finished frame also fails.
            EXPECT_GT(Spy::fliBars[i].first, Spy::fliBars[i - 1].first) << "it grows";
        }
    }
    EXPECT_EQ(Spy::fliBars.back().first, 4) << "full at the end";
    // Also needed for the loop below, which pairs the text and the bar by index.
    ASSERT_EQ(Spy::fliTexts.size(), Spy::fliBars.size()) << "a line with every bar";
    for (size_t i = 0; i < Spy::fliBars.size(); ++i) {
        const int done = Spy::fliBars[i].first;
        // The line names the frame being worked on, one past those finished: 0 done reads "frame 1
        // of 4". The limit keeps it at 4 when all are done.
        const std::string line =
            "Encoding frame " + std::to_string(std::min(done + 1, 4)) + " of 4";
        EXPECT_EQ(Spy::fliTexts[i], line);
        const Screen& s = Spy::fliBarScreens[i];
        ExpectFrame(s, 140, 140, 500, 194, "video box");
        ExpectFrame(s, 190, 170, 450, 187, "its bar's frame");
        // One finished frame of four gives width 64, and four give 256. With top 171 the interior
        // covers rows 171 to 186, just inside the frame at 170 and 187.
        ExpectBar(s, 256 * done / 4, line, 171);
        FillArea(140, 140, 499, 194, uiColors.face);
        DrawFrame(140, 140, 500, 194);
        DrawText(158, 148, line);
        // The region ends at row 168, above the bar's frame, because the box drawn for comparison
        // has no bar.
        ExpectRegionEqual(s, ScreenIndexes(), 141, 141, 499, 168, line + ": its text");
    }
    EXPECT_TRUE(fs::exists(fs::path(dir) / "SEQ.gif"));
}

TEST_F(SequenceScreens, CoprocessorWarningDeclinedPutsTheScreenBack) {
    for (const char* word : {"/1024", "/640-16"}) {
        SetUpScreen(word);
        InstallSpy();
        setenv("TARVIK_FPU", "0", 1);
        settings.resample = 1;
        std::string dir = FreshDir(std::string("coprocessor") + (word + 1));
        PrepareRun(dir, 1, 1, 1);
        Screen before = ScreenIndexes();
        // Set for each run, since InstallSpy does not restore the default key.
        Spy::keyAtCoprocessor = 'n';
        Kivo();
        // Unset before the first ASSERT, which could leave the test early and pass the variable on
        // to later tests.
        unsetenv("TARVIK_FPU");
        ASSERT_EQ(Spy::coprocessor.size(), 1u) << word;
        const char* message = "A math coprocessor is not detected and RESAMPLE is turned ON";
        // The box follows the longest line: it reaches 7 units beyond the text on both sides of
        // 320, hence 313 - half and 327 + half. All three lines start at the same left edge, 320 -
        // half.
        int half = TextWidth(message) / 2;
        const Screen& shown = Spy::coprocessor[0];
        ExpectFrame(shown, 313 - half, 200, 327 + half, 274, word);
        FillArea(313 - half, 200, 327 + half, 274, uiColors.face);
        DrawFrame(313 - half, 200, 327 + half, 274);
        DrawText(320 - half, 210, "WARNING!!!");
        DrawText(320 - half, 228, message);
        DrawText(320 - half, 246, "Do you wish to continue? (Y/N)");
        ExpectRegionEqual(shown, ScreenIndexes(), 313 - half, 200, 327 + half, 274, word);
        // Declined: nothing written, the screen as it was (the main screen drawn again in 16
        // colours, the saved area put back in 256), the pointer shown again.
        DrawMainScreen();
        Screen redrawn = ScreenIndexes();
        EXPECT_EQ(redrawn, before) << word;
        EXPECT_TRUE(fs::is_empty(dir)) << word;
        // No caption means that the run stopped at the question, before its first frame.
        EXPECT_TRUE(Spy::captions.empty()) << word;
    }
}

TEST_F(SequenceScreens, TextDisplayRunComesBackToTheGraphicsScreen) {
    SetUpScreen("/800");
    settings.modeWord = "/800";
    InstallSpy();
    settings.textDisplay = 1;
    std::string dir = FreshDir("text");
    PrepareRun(dir, 1, 1, 1);
    Screen before = ScreenIndexes();
    // No key source: the "press any key" wait returns at once.
    int keep = ::dup(0);
    // Reading from /dev/null gives end of file at once. The original input was duplicated first
    // because dup2 replaces descriptor 0, and it is put back straight after the run, before any
    // check can leave the test.
    int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    Kivo();
    ::dup2(keep, 0);
    ::close(null);
    ::close(keep);
    // The mode, the width and the bank granularity must all be in place again, as drawing depends
    // on them after the text run.
    EXPECT_EQ(platform::videoAdapter.mode, platform::kModeVesa800);
    EXPECT_EQ(settings.screenWidth, 800);
    EXPECT_GT(settings.bankGranularity, 0);
    EXPECT_TRUE(Spy::captions.empty());
    // Guards the call to back(), which is undefined on an empty vector.
    ASSERT_FALSE(Spy::calls.empty());
    EXPECT_EQ(Spy::calls.back(), "main screen");
    EXPECT_EQ(ScreenIndexes(), before);
    EXPECT_TRUE(fs::exists(fs::path(dir) / "SEQ0001.tga"));
}

TEST_F(SequenceScreens, MappingPercentageInGraphicsMode) {
    for (int colour : {0, 1}) {
        SetUpScreen("/1024", colour);
        InstallSequenceDisplay();
        DrawMainScreen();
        // A pointer left on the screen could cover pixels that are compared below.
        HidePointer();
        // The label and number sit on a different row depending on the colour setting.
        int y = colour ? 168 : 150;
        FillArea(150, 140, 489, 200, uiColors.face);
        MapDisplayCopies();
        Screen s = ScreenIndexes();
        // The last value is 90, with the earlier values cleared away before each, and the label.
        FillArea(150, 140, 489, 200, uiColors.face);
        DrawText(350, y, "percent");
        DrawText(320, y, "90");
        // The region is wider than the label and number, so digits left over from an earlier value
        // would show as a difference.
        ExpectRegionEqual(s, ScreenIndexes(), 300, y - 2, 420, y + 18,
                          "colour " + std::to_string(colour));
    }
}

// A notice longer than the box widens it around the same centre; closing puts back every pixel,
// in both kinds of screen.
TEST_F(SequenceScreens, LongMessageWidensTheBoxAndCloses) {
    for (const char* word : {"/800", "/640-16"}) {
        SetUpScreen(word);
        InstallSequenceDisplay();
        DrawMainScreen();
        HidePointer();
        Screen before = ScreenIndexes();
        const char* text = "The spline mesh is too large: precision 2 used for this run.";
        int half = TextWidth(text) / 2;
        // The plain box runs from 100 to 514, 414 units across. The text needs 10 units of margin
        // on each side, so this makes sure that the widened case is really the one tested.
        ASSERT_GT(2 * half + 20, 414) << word << ": the text is wider than the plain box";
        sequenceDisplay.showMessage(text);
        Screen shown = ScreenIndexes();
        // With half at 220, for example, the box would run from 75 to 535.
        int x1 = 305 - half - 10, x2 = 305 + half + 10;
        ExpectFrame(shown, x1, 150, x2, 173, word);
        FillArea(x1, 150, x2, 173, uiColors.face);
        DrawFrame(x1, 150, x2, 173);
        DrawText(305 - half, 154, text);
        ExpectRegionEqual(shown, ScreenIndexes(), x1, 150, x2, 173, word);
        // Shown while the first box is still open. If that box were not put back first, its pixels
        // would be saved as the background of the second and return when the second closes.
        sequenceDisplay.showMessage("Another");  // the first box goes before the next
        sequenceDisplay.closeMessage();
        // No box is open by now; a further close must leave the screen alone.
        sequenceDisplay.closeMessage();
        EXPECT_EQ(ScreenIndexes(), before) << word;
    }
}
