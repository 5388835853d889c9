/*
 * Checks input scripts from their text to their effect on a program. ParseScript turns lines into
 * a list of actions and UseScript installs it; from then on the program's own reads, such as
 * MouseGetStatus and ReadKey, draw the actions out in order, each device taking only its own.
 * Backend, script, mouse state and screen hooks are shared by the whole process, so the in-process
 * tests set them up first and clear the script and hooks afterwards. The process tests run the
 * whole program and judge its exit code, error text and output files.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/backend.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/png_file.h"
#include "platform/screen_hooks.h"
#include "platform/script.h"
#include "platform/timer.h"
#include "process_runner.h"

namespace {

// Puts the devices into a known state and installs the script last, so that no set-up step can use
// up an action. The range must follow ResetMouse, because mouse actions are held back until a
// range is set. A failed ASSERT_TRUE leaves only this helper: the calling test goes on without the
// new script.
void FreshHeadless(const std::string& script) {
    platform::SetBackend(platform::CreateHeadlessBackend(true));
    platform::ResetMouse();
    platform::MouseSetRange(639, 479);  // the program has started its mouse
    platform::ClearKeyBuffer();
    std::vector<platform::ScriptAction> actions;
    std::string error;
    ASSERT_TRUE(platform::ParseScript(script, actions, error)) << error;
    platform::UseScript(std::move(actions));
}

// A window's side of the PC with a clock that moves a tick on every look at the host.
class FakeWindow final : public platform::Backend {
  public:
    const char* Name() const override { return "fake window"; }
    // A thousand looks at the host make 1000 ticks, about 55 seconds at the PC's 18.2 ticks a
    // second, so a stall limit measured on this clock is passed without any real waiting.
    void Pump() override { ticks_ += 1.0; }
    void Idle() override { ticks_ += 1.0; }
    double Ticks() override { return ticks_; }
    void Sleep(double ticks) override { ticks_ += ticks; }
    bool HasOwnInput() const override { return true; }
    void Sound(int) override {}
    bool ShowGraphics(int, int) override { return true; }
    void ShowText() override {}
    void Present(const uint32_t*, int, int) override {}

  private:
    double ticks_ = 0.0;
};

}  // namespace

TEST(Script, ParsesEveryAction) {
    using platform::ActionKind;
    // The 26 lines give 31 actions: the comment and the blank line give none, each click gives
    // three (move, press, release) and "type Ab 1" gives four keys, its space included.
    const std::string source =
        "# a comment\n"
        "move 320 240\n"
        "movepx 5 6\n"
        "press left\n"
        "press right\n"
        "press both\n"
        "release\n"
        "click 10 20\n"
        "click 30 40 right\n"
        "   \n"
        "key Enter\n"
        "key Esc\n"
        "key Backspace\n"
        "key Space\n"
        "key y\n"
        "type Ab 1\n"
        "wait 9\n"
        "key F1\n"
        "key Left\n"
        "key Shift+Down\n"
        "key Ctrl+Z\n"
        "key Ctrl+y\n"
        "key Ctrl+Shift+Z\n"
        "wheel up\n"
        "wheel down\n"
        "shot out/main screen.png\n";
    std::vector<platform::ScriptAction> a;
    std::string error;
    ASSERT_TRUE(platform::ParseScript(source, a, error)) << error;
    // For Press, x is a button mask (1 left, 2 right, 3 both), and y is 1 when the press comes
    // from a click and 0 when it stands alone. Shift is a value added to the key's code.
    const struct {
        ActionKind kind;
        int x, y;
    } expected[] = {
        {ActionKind::MoveLayout, 320, 240},
        {ActionKind::MovePixel, 5, 6},
        {ActionKind::Press, 1, 0},
        {ActionKind::Press, 2, 0},
        {ActionKind::Press, 3, 0},
        {ActionKind::Release, 0, 0},
        {ActionKind::MoveLayout, 10, 20},
        {ActionKind::Press, 1, 1},
        {ActionKind::Release, 0, 0},
        {ActionKind::MoveLayout, 30, 40},
        {ActionKind::Press, 2, 1},
        {ActionKind::Release, 0, 0},
        {ActionKind::Key, 13, 0},
        {ActionKind::Key, 27, 0},
        {ActionKind::Key, 8, 0},
        {ActionKind::Key, ' ', 0},
        {ActionKind::Key, 'y', 0},
        {ActionKind::Key, 'A', 0},
        {ActionKind::Key, 'b', 0},
        {ActionKind::Key, ' ', 0},
        {ActionKind::Key, '1', 0},
        {ActionKind::Wait, 9, 0},
        {ActionKind::Key, platform::kKeyF1, 0},
        {ActionKind::Key, platform::kKeyLeft, 0},
        {ActionKind::Key, platform::kKeyDown + platform::kKeyShift, 0},
        {ActionKind::Key, platform::kKeyCtrlZ, 0},
        {ActionKind::Key, platform::kKeyCtrlY, 0},
        {ActionKind::Key, platform::kKeyCtrlZ + platform::kKeyShift, 0},
        {ActionKind::Wheel, -1, 0},
        {ActionKind::Wheel, 1, 0},
        {ActionKind::Shot, 0, 0},
    };
    // Must stop the test on a mismatch, since the loop below indexes expected by the size of the
    // parsed list.
    ASSERT_EQ(a.size(), std::size(expected));
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].kind, expected[i].kind) << "action " << i << ": " << a[i].text;
        EXPECT_EQ(a[i].x, expected[i].x) << "action " << i << ": " << a[i].text;
        EXPECT_EQ(a[i].y, expected[i].y) << "action " << i << ": " << a[i].text;
    }
    // The path of a shot runs to the end of the line, so a space in it is kept.
    EXPECT_EQ(a.back().file, "out/main screen.png");
    // Lines without an action still count, so a message names the line an editor shows.
    EXPECT_EQ(a.back().line, 26);
}

TEST(Script, RefusesMalformedLines) {
    // Besides unknown words and missing arguments, leftovers are refused too: "release now",
    // "wheel up 2" and the x in "2x". Shift is taken only with certain keys, so Ctrl+Shift+Z
    // parses while Ctrl+Shift+Y does not.
    for (const char* line : {"jump 1 2",    "move 1",
                             "move a b",    "press middle",
                             "click 1",     "key",
                             "key Home",    "wait",
                             "wait -1",     "shot",
                             "release now", "click 1 2 left",
                             "move 1 2x",   "wait 3.5",
                             "key Shift+y", "key Ctrl+Shift+Y",
                             "key Ctrl+1",  "key Shift+Enter",
                             "wheel",       "wheel left",
                             "wheel up 2"}) {
        std::vector<platform::ScriptAction> a;
        std::string error;
        EXPECT_FALSE(platform::ParseScript(std::string("move 1 1\n") + line + "\n", a, error))
            << line;
        EXPECT_NE(error.find("line 2"), std::string::npos) << line << ": " << error;
    }
}

// A number the line's action cannot take is refused with its line, not wrapped into another:
// 4294967297 ticks would wait one tick, and 4294967326 would click at x 30 ("Kivo!").
TEST(Script, RefusesNumbersOutOfRange) {
    // Each limit is tried from both sides: 32767 passes and 32768 fails, 1573040 ticks pass and
    // 1573041 fail. The coordinate range is symmetric, so -32768 is refused as well. The twenty
    // nines do not fit even 64 bits and must still be reported as out of range.
    const struct {
        const char* line;
        bool accepted;
    } cases[] = {
        {"move 32767 -32767", true},
        {"movepx -32767 32767", true},
        {"click 0 0", true},
        {"wait 0", true},
        {"wait 1573040", true},
        {"move 32768 0", false},
        {"move 0 -32768", false},
        {"movepx 2147483648 1", false},
        {"click 4294967326 384", false},
        {"click 1 99999999999999999999", false},
        {"wait 4294967297", false},
        {"wait 1573041", false},
    };
    for (const auto& c : cases) {
        std::vector<platform::ScriptAction> a;
        std::string error;
        EXPECT_EQ(platform::ParseScript(std::string("key a\n") + c.line + "\n", a, error),
                  c.accepted)
            << c.line << ": " << error;
        // An accepted line leaves no error text to look at.
        if (c.accepted) continue;
        EXPECT_NE(error.find("line 2"), std::string::npos) << c.line << ": " << error;
        EXPECT_NE(error.find("out of range"), std::string::npos) << c.line << ": " << error;
    }
}

TEST(Script, FeedsMouseAndKeysInOrderAtTheirOwnDevice) {
    FreshHeadless(
        "move 320 240\n"
        "click 100 50\n"
        "key A\n"
        "type hi\n"
        "wait 5\n"
        "press right\n"
        "release\n"
        "key Esc\n");
    // The first read takes the move at once; the same state then answers two more reads before the
    // script goes on.
    platform::MouseStatus m = platform::MouseGetStatus();
    EXPECT_EQ(m.x, 320);
    EXPECT_EQ(m.y, 240);
    EXPECT_EQ(m.buttons, 0);
    EXPECT_EQ(platform::MouseGetStatus().x, 320) << "every state lasts three reads";
    EXPECT_EQ(platform::MouseGetStatus().x, 320);
    // The fourth read takes the click's move and its press together, so the program never sees the
    // new position with the button still up.
    m = platform::MouseGetStatus();
    EXPECT_EQ(m.x, 100);
    EXPECT_EQ(m.y, 50);
    EXPECT_EQ(m.buttons, 1) << "a click is seen pressed at its position";
    EXPECT_EQ(platform::MouseGetStatus().buttons, 1) << "for three reads";
    EXPECT_EQ(platform::MouseGetStatus().buttons, 1);
    EXPECT_EQ(platform::MouseGetStatus().buttons, 0) << "then released";
    EXPECT_EQ(platform::MouseGetStatus().buttons, 0);
    EXPECT_EQ(platform::MouseGetStatus().buttons, 0);

    // The next action is a key: mouse reads do not take it.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(platform::MouseGetStatus().buttons, 0);
    // This poll already takes 'A' out of the script and keeps it for ReadKey. The two typed
    // letters after it are taken by the key reads themselves.
    EXPECT_TRUE(platform::KeyWaiting());
    EXPECT_EQ(platform::ReadKey(), 'A')
        << "a key taken at a poll is read even before a mouse action";
    EXPECT_EQ(platform::ReadKey(), 'h');
    EXPECT_EQ(platform::ReadKey(), 'i');

    // The wait holds back the right press until five ticks have passed.
    uint32_t start = platform::TickCount();
    // The bound makes a wait that never ends fail the test instead of hanging it.
    int reads = 0;
    while (platform::MouseGetStatus().buttons != 2) ASSERT_LT(++reads, 100000);
    EXPECT_GE(platform::TickCount() - start, 5u);
    // The loop's last read was the first of the three that show the press, so two more still see
    // it before the release.
    EXPECT_EQ(platform::MouseGetStatus().buttons, 2);
    EXPECT_EQ(platform::MouseGetStatus().buttons, 2);
    EXPECT_EQ(platform::MouseGetStatus().buttons, 0);
    // The program may flush its keyboard just before a prompt. If that took scripted keys, the Esc
    // meant for the prompt would be lost.
    platform::FlushKeys();
    EXPECT_EQ(platform::ReadKey(), 27) << "flushing is no read: the key waits for the prompt";
    platform::ClearScript();
}

TEST(Script, LayoutPositionsFollowTheModeWidth) {
    // Layout positions are written for a screen 640 wide and scaled by the width this hook
    // reports, here by 1024 / 640 = 1.6.
    platform::SetScreenHooks({[]() { return 1024; }, platform::CaptureScreen});
    FreshHeadless("move 640 479\nmovepx 1023 767\nmove 320 240\n");
    // Must come after FreshHeadless, whose range of 639 by 479 would clamp the positions below.
    platform::MouseSetRange(1023, 767);
    platform::MouseStatus m = platform::MouseGetStatus();
    EXPECT_EQ(m.x, 1023) << "640 maps to 1024, clamped to the last pixel";
    // 479 * 1024 / 640 is 766.4, cut to 766: the lower edge of the layout lands one pixel above
    // the last row. movepx skips the scaling and reaches 767 itself.
    EXPECT_EQ(m.y, 479 * 1024 / 640);
    // These two reads use up the current state, so that the next one takes the following action.
    platform::MouseGetStatus();
    platform::MouseGetStatus();
    m = platform::MouseGetStatus();
    EXPECT_EQ(m.x, 1023);
    EXPECT_EQ(m.y, 767);
    platform::MouseGetStatus();
    platform::MouseGetStatus();
    m = platform::MouseGetStatus();
    EXPECT_EQ(m.x, 512);
    EXPECT_EQ(m.y, 384);
    // Empty hooks take the 1024 width away again, so later tests scale by the adapter's own width.
    platform::SetScreenHooks({});
    platform::ClearScript();
}

// Start-up reads the mouse before it sets the pointer's range: those reads must not take a
// click, or its position would be clamped to the driver's default range and its press lost.
TEST(Script, MouseActionsWaitUntilTheProgramStartsItsMouse) {
    platform::SetScreenHooks({[]() { return 1024; }, platform::CaptureScreen});
    FreshHeadless("click 30 384\n");
    // Undoes the range that FreshHeadless set, which puts the mouse back to not started.
    platform::ResetMouse();
    // Five reads are more than the three a state lasts, so a click taken too early would show up
    // here or be partly used up before the range is set.
    for (int i = 0; i < 5; ++i) {
        platform::MouseStatus m = platform::MouseGetStatus();
        EXPECT_EQ(m.buttons, 0) << "read " << i;
        EXPECT_EQ(m.y, 0) << "read " << i;
    }
    platform::MouseSetRange(1023, 767);
    platform::MouseStatus m = platform::MouseGetStatus();
    // The layout position scales by 1.6: 30 gives 48, and 384 gives 614.4, cut to 614.
    EXPECT_EQ(m.x, 48);
    EXPECT_EQ(m.y, 614) << "not clamped to the default range's 479";
    EXPECT_EQ(m.buttons, 1);
    platform::SetScreenHooks({});
    platform::ClearScript();
}

TEST(Script, ShotIsTakenAtTheNextInputRead) {
    std::string dir = MakeTempDir();
    // The capture hook returns a picture of six known pixels, so the file can be compared exactly
    // and no video mode is needed.
    platform::SetScreenHooks(
        {platform::VideoLayoutWidth, [](std::vector<uint32_t>& pixels, int& w, int& h) {
             w = 3;
             h = 2;
             pixels = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0x000000};
             return true;
         }});
    FreshHeadless("shot " + dir + "/s.png\nkey x\nshot " + dir + "/end.png\n");
    platform::TickCount();
    EXPECT_FALSE(std::filesystem::exists(dir + "/s.png")) << "a timer read is not an input read";
    platform::MouseGetStatus();
    EXPECT_FALSE(std::filesystem::exists(dir + "/s.png"))
        << "the shot waits for the read that takes the key";
    // The shot is written within this read, before the key is handed over, so it shows the screen
    // as it was before the program acted on 'x'.
    EXPECT_EQ(platform::ReadKey(), 'x');
    EXPECT_TRUE(std::filesystem::exists(dir + "/s.png"));
    // Nothing follows the second shot that could tie it to a device, so a mouse read may take it.
    platform::MouseGetStatus();
    EXPECT_TRUE(std::filesystem::exists(dir + "/end.png")) << "a last shot at the next input read";
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(platform::ReadPng(dir + "/s.png", pixels, w, h));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    // The top byte of every pixel must come back as zero too, since whole 32-bit values are
    // compared.
    EXPECT_EQ(pixels,
              (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0x000000}));
    platform::SetScreenHooks({});
    platform::ClearScript();
}

// Each statement runs in a child process, so neither the exit nor the used-up script reaches the
// other tests. The pattern is matched against the child's error output, and code 3 marks a run
// that ended for want of usable input.
TEST(ScriptDeathTest, EndedOrStalledScriptsEndTheRun) {
    EXPECT_EXIT(
        {
            FreshHeadless("key a\n");
            platform::ReadKey();
            platform::ReadKey();
        },
        testing::ExitedWithCode(3), "script has run out while the program waits for a key");
    // The click plays to its end and further reads find nothing. The loop has no exit of its own,
    // so only the check inside the read can end the child.
    EXPECT_EXIT(
        {
            FreshHeadless("click 1 1\n");
            for (;;) platform::MouseGetStatus();
        },
        testing::ExitedWithCode(3), "script has run out");
    // Mouse reads never take a key action, so the script cannot move on however long the loop
    // runs. The message names the script line that is stuck.
    EXPECT_EXIT(
        {
            FreshHeadless("key a\n");
            for (;;) platform::MouseGetStatus();
        },
        testing::ExitedWithCode(3),
        "next action is a key, but the program keeps reading the mouse.*line 1");
    // One read is enough here: ReadKey blocks, so no mouse read could ever come to take the click.
    EXPECT_EXIT(
        {
            FreshHeadless("click 5 5\n");
            platform::ReadKey();
        },
        testing::ExitedWithCode(3),
        "waits for a key but the script's next action is for the mouse");
    // Without any script the text differs, so that a run started without input is not mistaken for
    // a script that was too short.
    EXPECT_EXIT(
        {
            platform::SetBackend(platform::CreateHeadlessBackend(true));
            platform::ClearScript();
            for (;;) platform::MouseGetStatus();
        },
        testing::ExitedWithCode(3), "headless run without TARVIK_SCRIPT has no input");
    // The second reset takes the range away again, so the click is held back for good and the
    // message gives that as the cause.
    EXPECT_EXIT(
        {
            FreshHeadless("click 5 5\n");
            platform::ResetMouse();
            for (;;) platform::MouseGetStatus();
        },
        testing::ExitedWithCode(3), "program has not started a mouse.*line 1");
    // A loop whose every read is slow (both buttons held redraw the screen each time) ends
    // after some seconds, not after two million reads.
    EXPECT_EXIT(
        {
            FreshHeadless("press both\nkey a\n");
            const auto start = std::chrono::steady_clock::now();
            while (std::chrono::steady_clock::now() - start < std::chrono::seconds(15)) {
                platform::MouseGetStatus();
                // At 200 microseconds or more a read, 15 seconds allow at most 75000 reads, far
                // below two million, so only a limit in time can end the child. If none does, it
                // exits with 0 and the test fails instead of hanging.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            std::exit(0);
        },
        testing::ExitedWithCode(3),
        "next action is a key, but the program keeps reading the mouse.*line 2");
    // So does a slow loop after the script has run out.
    EXPECT_EXIT(
        {
            FreshHeadless("press both\n");
            const auto start = std::chrono::steady_clock::now();
            while (std::chrono::steady_clock::now() - start < std::chrono::seconds(15)) {
                // No action is left this time, so the read has to report the end of the script and
                // not a key that is waiting.
                platform::MouseGetStatus();
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            std::exit(0);
        },
        testing::ExitedWithCode(3), "the script has run out; ending");
    // With a window, whose idle reads rest, a stall ends after some twenty seconds, not after
    // two million reads.
    EXPECT_EXIT(
        {
            FreshHeadless("key a\n");
            platform::SetBackend(std::make_unique<FakeWindow>());
            for (int i = 0; i < 1000; ++i) platform::MouseGetStatus();
            std::exit(0);
        },
        testing::ExitedWithCode(3),
        "next action is a key, but the program keeps reading the mouse");
}

TEST(ScriptProcess, ScriptErrorsAreReported) {
    ProcessOptions options;
    options.script = "move 1 1\nfly away\n";
    ProcessResult r = RunTarvik(options);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("line 2"), std::string::npos) << r.err;
    options.script = "";
    options.env = {{"TARVIK_SCRIPT", "/nonexistent/script.txt"}};
    r = RunTarvik(options);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("cannot open the script"), std::string::npos) << r.err;
}

// A script may begin with a click: it reaches the main screen in every mode. "Kivo!" renders
// the frames, "Quit" and Y end the run.
TEST(ScriptProcess, AFirstClickReachesTheMainScreenInEveryMode) {
    for (const char* word : {"/1024", "/800", "/640", "/640-16"}) {
        ProcessOptions options;
        // A new directory for each mode keeps frames written in an earlier pass from satisfying
        // the checks below.
        options.workDir = MakeTempDir();
        options.args = {SourcePath("samples/FACE.TGA"),
                        SourcePath("samples/CAT.TGA"),
                        word,
                        "/RX",
                        "24",
                        "/RY",
                        "16"};
        // Click positions are layout positions, so one script serves every width: 30 384 becomes
        // 48 614 at 1024 and 37 480 at 800.
        options.script = "click 30 384\nwait 5\nclick 100 384\nkey y\n";
        ProcessResult r = RunTarvik(options);
        EXPECT_EQ(r.exitCode, 0) << word << r.err;
        EXPECT_TRUE(std::filesystem::exists(options.workDir + "/KIVO0001.tga")) << word;
        EXPECT_TRUE(std::filesystem::exists(options.workDir + "/KIVO0020.tga")) << word;
    }
}

TEST(ScriptProcess, AScriptThatRunsOutEndsTheRunNonZero) {
    ProcessOptions options;
    // A script of comments alone is valid but holds no action, so the first wait for a key already
    // finds it used up.
    options.script = "# nothing for the usage screen's key\n";
    ProcessResult r = RunTarvik(options);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find("script has run out"), std::string::npos) << r.err;
}

// Both buttons held on the main screen redraw it at every read: once the script has run out,
// the run ends in seconds, not after a hundred thousand redraws.
TEST(ScriptProcess, ASlowLoopAfterTheScriptEndsPromptly) {
    ProcessOptions options;
    options.args = {SourcePath("samples/FACE.TGA"), SourcePath("samples/CAT.TGA")};
    // No release follows, so both buttons stay down and the redrawing goes on after the last
    // action.
    options.script = "move 320 240\npress both\nkey a\n";
    // Lies above both time limits below, so a run that is merely too slow can still end by itself
    // and have its time reported.
    options.timeoutSeconds = 60;
    const auto start = std::chrono::steady_clock::now();
    ProcessResult r = RunTarvik(options);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_NE(r.err.find("the script has run out"), std::string::npos) << r.err;
#ifdef __SANITIZE_ADDRESS__
    // A sanitizer build redraws many times slower: its thousand redraws take seconds of their own.
    EXPECT_LT(took, std::chrono::seconds(40));
#else
    EXPECT_LT(took, std::chrono::seconds(6));
#endif
}

TEST(Script, AKeyTakenAtAPollIsReadBeforeTheNextMouseAction) {
    FreshHeadless("key A\nclick 1 1\n");
    ASSERT_TRUE(platform::KeyWaiting());
    // The click is the script's next action by now. If ReadKey looked there before its own buffer,
    // it would end the run as waiting for a key while the mouse is due.
    EXPECT_EQ(platform::ReadKey(), 'A');
    EXPECT_EQ(platform::MouseGetStatus().buttons, 1);
    platform::ClearScript();
}

// TakeKey takes the first key it wants from anywhere in the buffer and leaves the rest in order.
TEST(Keyboard, TakeKeyLeavesTheKeysItDoesNotWant) {
    platform::ClearKeyBuffer();
    // The wanted key stands behind one unwanted key and then behind two, so both calls have to
    // search past the front of the buffer.
    for (int code : {'x', 'p', 'y', 'p'}) platform::PushKey(code);
    auto isP = [](int code) { return code == 'p'; };
    EXPECT_EQ(platform::TakeKey(isP), 'p');
    EXPECT_EQ(platform::TakeKey(isP), 'p');
    // Zero means that no key in the buffer is wanted; the others stay for ReadKey in the order
    // they were pushed.
    EXPECT_EQ(platform::TakeKey(isP), 0);
    EXPECT_EQ(platform::ReadKey(), 'x');
    EXPECT_EQ(platform::ReadKey(), 'y');
    EXPECT_TRUE(platform::KeyBufferEmpty());
}
