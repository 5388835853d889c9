/*
 * Shows a run's progress in one of three ways behind the RunReport interface. Screen passes the
 * calls on to the function table sequenceDisplay, Text prints to the terminal and waits for keys
 * where a person must read something, and Unattended reuses Text's printing but drops the waiting.
 * The objects hold no data of their own, so one shared instance of each is enough.
 */
#include "morph/run_report.h"

#include <cstdio>
#include <string>

#include "base/text_mode.h"
#include "image/frame_name.h"
#include "morph/sequence_display.h"
#include "platform/keyboard.h"
#include "platform/terminal.h"

namespace {

// Blocks until a key is pressed; the box is closed only after that.
void MessageBoxWithKey(const char* text) {
    sequenceDisplay.showMessage(text);
    platform::ReadKey();
    sequenceDisplay.closeMessage();
}

// Asked on the graphics screen in both attended displays: the run has not left it yet.
bool AskAboutCoprocessor() {
    sequenceDisplay.showCoprocessorWarning();
    const int key = platform::ReadKey();
    sequenceDisplay.closeCoprocessorWarning();
    // Any key except n or N means go on.
    return key != 'n' && key != 'N';
}

class Screen final : public RunReport {
  public:
    bool GoOnWithoutCoprocessor() override { return AskAboutCoprocessor(); }
    void Begin() override { sequenceDisplay.showSequenceBox(); }
    void Notice(const char* text) override { MessageBoxWithKey(text); }
    void Caption(const char* caption) override { sequenceDisplay.showCaption(caption); }
    void Bar(int from, int to) override { sequenceDisplay.advanceBar(from, to); }
    void WarpTime(double seconds) override { sequenceDisplay.showWarpTime(seconds); }
    void Combining() override { sequenceDisplay.showCombining(); }
    void FrameDone(double seconds) override { sequenceDisplay.showFrameDone(seconds); }
    std::string Place(const std::string&) const override { return "here"; }
    void Failure(const std::string& message, const std::string& directory) override {
        // The box has one line of the screen's width: the frames' directory goes (it is the
        // output directory the user chose), the file name stays.
        std::string line = message;
        const std::string dir = JoinPath(directory, "");
        // Each pass cuts out one occurrence and searches again from the start. An empty dir must
        // be ruled out: it would be found at every search and erasing it removes nothing, so the
        // loop would never end. With dir "out/", "out/A.tga failed" becomes "A.tga failed".
        for (size_t at = line.find(dir); !dir.empty() && at != std::string::npos;
             at = line.find(dir))
            line.erase(at, dir.size());
        MessageBoxWithKey(line.c_str());
    }
    void Problem(const char* text) override { MessageBoxWithKey(text); }
    // No pause here, unlike Text: the run is already on the graphics screen, so there is no mode
    // change to wait for.
    void Finished() override {}
    void BackToScreen() override { sequenceDisplay.redrawMainScreen(); }
    void AnimationBegin() override { sequenceDisplay.showFliBox(); }
    void AnimationText(const char* text) override {
        // The box is cleared between lines: the padding that covers a longer line on the text
        // screen is not drawn.
        std::string line = text;
        while (!line.empty() && line.back() == ' ') line.pop_back();
        // A text made only of spaces arrives here as an empty string.
        sequenceDisplay.showFliText(line.c_str());
    }
    void ClearAnimationBox(int x1, int y1, int x2, int y2) override {
        sequenceDisplay.clearFliBox(x1, y1, x2, y2);
    }
    void AnimationBar(int done, int total) override { sequenceDisplay.showFliBar(done, total); }
};

class Text : public RunReport {
  public:
    bool GoOnWithoutCoprocessor() override { return AskAboutCoprocessor(); }
    void Begin() override { ReturnToTextMode(); }
    void Notice(const char* text) override { platform::TextPrintf("%s\n", text); }
    void Caption(const char* caption) override {
        // Going back to the same position for each caption makes it overwrite the one before
        // instead of scrolling.
        platform::TextSetPosition(1, 1);
        platform::TextPrintf("%s\n", caption);
    }
    void Bar(int, int) override {}
    void WarpTime(double) override {}
    void Combining() override {}
    void FrameDone(double seconds) override {
        char line[64];
        // The buffer bounds the text: anything beyond 63 characters is cut off.
        std::snprintf(line, sizeof line, "  Last Frame: %.1f Seconds  ", seconds);
        platform::TextProgress(2, 1, line, true);
    }
    std::string Place(const std::string& directory) const override { return "in " + directory; }
    void Failure(const std::string& message, const std::string&) override {
        platform::TextPrintf("%s\n", message.c_str());
        // Waits for a key, so the message can be read before BackToScreen leaves text mode.
        Finished();
    }
    void Problem(const char* text) override {
        platform::TextPrintf("%s\n", text);
        platform::ReadKey();
    }
    void Finished() override {
        platform::TextPrint("Press any key to return to graphics mode.\n");
        platform::ReadKey();
    }
    void BackToScreen() override {
        // The graphics mode has to be back before the main screen can be drawn in it.
        sequenceDisplay.restoreGraphicsMode();
        sequenceDisplay.redrawMainScreen();
    }
    void AnimationBegin() override { platform::TextClearScreen(); }
    void AnimationText(const char* text) override {
        platform::TextSetPosition(1, 1);
        platform::TextPrintf("%s\n", text);
    }
    // There is no box to clear: AnimationText rewrites the same line. AnimationBar is not
    // overridden either, so the base class's empty version applies.
    void ClearAnimationBox(int, int, int, int) override {}
};

// Printed as on the text screen, but nobody is there: no question, no key, and no screen to go
// back to. The run's answer becomes the exit code.
class Unattended final : public Text {
  public:
    // Prints the warning and answers yes itself, since AskAboutCoprocessor would wait for a key.
    bool GoOnWithoutCoprocessor() override {
        platform::TextPrint("A math coprocessor is not detected and RESAMPLE is turned ON\n");
        return true;
    }
    void Failure(const std::string& message, const std::string&) override {
        platform::TextPrintf("%s\n", message.c_str());
    }
    void Problem(const char* text) override { platform::TextPrintf("%s\n", text); }
    // Overridden to remove the key wait that Text has here.
    void Finished() override {}
    void BackToScreen() override {}
};

}  // namespace

// Built on the first call and kept until the program ends, so callers may hold the reference but
// must not delete it. The two functions below work the same way.
RunReport& ScreenReport() {
    static Screen screen;
    return screen;
}

RunReport& TextReport() {
    static Text text;
    return text;
}

RunReport& UnattendedReport() {
    static Unattended unattended;
    return unattended;
}
