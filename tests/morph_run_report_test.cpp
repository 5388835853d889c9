// The three ways a run is shown, entry by entry: what each draws on the screen, prints, and how
// many keys it waits for. The unattended one must never wait and never touch the screen.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/run_state.h"
#include "morph/run_report.h"
#include "morph/sequence_display.h"
#include "platform/emulated_pc.h"
#include "platform/keyboard.h"

namespace {

// Global because the logging lambdas capture nothing; it is emptied each time they are installed.
std::string drawn;  // the screen entries called, in order

// Replaces every entry set here with one that only notes its call. A leading slash marks a closing
// call, so the log also shows that a box was closed and in which order. The times passed for a
// warp or a frame are not noted, so the screen's expected text says nothing about them.
void InstallLoggingDisplay() {
    drawn.clear();
    SequenceDisplay& d = sequenceDisplay;
    d = SequenceDisplay{};
    d.showCoprocessorWarning = [] { drawn += "warning;"; };
    d.closeCoprocessorWarning = [] { drawn += "/warning;"; };
    d.showSequenceBox = [] { drawn += "box;"; };
    d.showCaption = [](const char* t) { drawn += std::string("caption ") + t + ";"; };
    d.advanceBar = [](int from, int to) {
        drawn += "bar " + std::to_string(from) + "-" + std::to_string(to) + ";";
    };
    d.showWarpTime = [](double) { drawn += "warp time;"; };
    d.showCombining = [] { drawn += "combining;"; };
    d.showFrameDone = [](double) { drawn += "frame done;"; };
    d.showMessage = [](const char* t) { drawn += std::string("message ") + t + ";"; };
    d.closeMessage = [] { drawn += "/message;"; };
    d.showFliBox = [] { drawn += "fli box;"; };
    d.showFliText = [](const char* t) { drawn += std::string("fli [") + t + "];"; };
    d.clearFliBox = [](int, int, int, int) { drawn += "clear;"; };
    d.restoreGraphicsMode = [] { drawn += "graphics;"; };
    d.redrawMainScreen = [] { drawn += "main;"; };
}

// What one call leaves behind: the screen entries it used, the text on standard output and the
// number of keys it took.
struct Shown {
    std::string drawn, printed;
    int keys = 0;
};

// One call together with the result expected from each of the three reports.
struct Case {
    const char* entry;
    std::function<void(RunReport&)> call;
    Shown screen, text, unattended;
};

}  // namespace

TEST(RunReport, EachFillingShowsEveryEntryItsOwnWay) {
    // The coprocessor case also checks the answer: the waiting reports get an n and must stop,
    // while the unattended one must go on. Comparing addresses works because UnattendedReport
    // hands out the same object each time. In the frame case 2.25 lies exactly halfway between two
    // one-decimal values and is expected as 2.2.
    const Case cases[] = {
        {"coprocessor question answered n",
         [](RunReport& r) { EXPECT_EQ(r.GoOnWithoutCoprocessor(), &r == &UnattendedReport()); },
         {"warning;/warning;", "", 1},
         {"warning;/warning;", "", 1},
         {"", "A math coprocessor is not detected and RESAMPLE is turned ON\n", 0}},
        {"notice",
         [](RunReport& r) { r.Notice("Lowered."); },
         {"message Lowered.;/message;", "", 1},
         {"", "Lowered.\n", 0},
         {"", "Lowered.\n", 0}},
        {"caption",
         [](RunReport& r) { r.Caption("Morphing frame 2 of 3"); },
         {"caption Morphing frame 2 of 3;", "", 0},
         {"", "Morphing frame 2 of 3\n", 0},
         {"", "Morphing frame 2 of 3\n", 0}},
        {"progress",
         [](RunReport& r) {
             // Progress belongs to the graphics screen alone; the other two must neither print nor
             // draw for any of these calls.
             r.Bar(0, 12);
             r.WarpTime(1.5);
             r.Combining();
         },
         {"bar 0-12;warp time;combining;", "", 0},
         {"", "", 0},
         {"", "", 0}},
        {"frame done",
         [](RunReport& r) { r.FrameDone(2.25); },
         {"frame done;", "", 0},
         {"", "  Last Frame: 2.2 Seconds  \n", 0},
         {"", "  Last Frame: 2.2 Seconds  \n", 0}},
        {"failure: the screen's one-line box leaves the directory out",
         [](RunReport& r) { r.Failure("Error writing /out/K0001.tga: full", "/out"); },
         {"message Error writing K0001.tga: full;/message;", "", 1},
         {"", "Error writing /out/K0001.tga: full\nPress any key to return to graphics mode.\n", 1},
         {"", "Error writing /out/K0001.tga: full\n", 0}},
        {"problem",
         [](RunReport& r) { r.Problem("Images must be 320x200 for FLI output!"); },
         {"message Images must be 320x200 for FLI output!;/message;", "", 1},
         {"", "Images must be 320x200 for FLI output!\n", 1},
         {"", "Images must be 320x200 for FLI output!\n", 0}},
        {"finished and back",
         [](RunReport& r) {
             // The text report has left graphics mode, so it waits for a key and restores the mode
             // before redrawing. The screen report only redraws, and the unattended one does
             // neither.
             r.Finished();
             r.BackToScreen();
         },
         {"main;", "", 0},
         {"graphics;main;", "Press any key to return to graphics mode.\n", 1},
         {"", "", 0}},
        {"animation: padding for the text screen is not drawn",
         [](RunReport& r) {
             r.AnimationBegin();
             r.ClearAnimationBox(141, 141, 496, 193);
             // The three trailing spaces must reach standard output but be cut from the text drawn
             // in the box.
             r.AnimationText("Mapping colors in frame 1 of 2   ");
         },
         {"fli box;clear;fli [Mapping colors in frame 1 of 2];", "", 0},
         {"", "Mapping colors in frame 1 of 2   \n", 0},
         {"", "Mapping colors in frame 1 of 2   \n", 0}},
    };
    struct Filling {
        const char* name;
        RunReport& report;
        // A pointer to member picks the expected column, so one loop body serves all three
        // reports.
        Shown Case::*want;
    } fillings[] = {
        {"screen", ScreenReport(), &Case::screen},
        {"text", TextReport(), &Case::text},
        {"unattended", UnattendedReport(), &Case::unattended},
    };
    for (const Case& c : cases) {
        for (const Filling& f : fillings) {
            SCOPED_TRACE(std::string(c.entry) + ", " + f.name);
            ResetRunState();
            platform::ResetEmulatedPc();
            InstallLoggingDisplay();
            // More keys than any entry should take. A wait that should not happen then uses up a
            // key and shows in the count, instead of leaving the test hanging. They are pushed
            // after the reset, so each call starts with exactly three.
            for (int k = 0; k < 3; ++k) platform::PushKey('n');
            testing::internal::CaptureStdout();
            c.call(f.report);
            Shown got;
            // Capturing ends before the comparisons, so their failure messages reach the real
            // output.
            got.printed = testing::internal::GetCapturedStdout();
            got.drawn = drawn;
            // Counts down from 3 once for each key still in the buffer: two left over means one
            // was taken.
            for (got.keys = 3; !platform::KeyBufferEmpty(); --got.keys) platform::ReadKey();
            const Shown& want = c.*f.want;
            EXPECT_EQ(got.drawn, want.drawn);
            EXPECT_EQ(got.printed, want.printed);
            EXPECT_EQ(got.keys, want.keys);
        }
    }
    // Where a message names the frames' directory.
    EXPECT_EQ(ScreenReport().Place("/out"), "here");
    // The two reports that print also name the directory here, just as their failure lines keep
    // the full path.
    EXPECT_EQ(TextReport().Place("/out"), "in /out");
    EXPECT_EQ(UnattendedReport().Place("/out"), "in /out");
}
