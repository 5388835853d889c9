// The whole program as a user on a desktop meets it: started with a display (Xvfb, under the
// openbox window manager), worked with xdotool's pointer and keys at its window, and looked at
// through screenshots of the X screen, which are compared with what the program's own text
// screen and graphics screens draw. Every wait is for a condition, with a generous limit, so a
// loaded machine only makes them slower. Skipped where a tool is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "morph/sequence_display.h"
#include "platform/console_font.h"
#include "platform/png_file.h"
#include "platform/text_screen.h"
#include "platform/window_fit.h"
#include "process_runner.h"
#include "tests/ui_screen_fixture.h"
#include "tests/x_server.h"
#include "ui/sequence_screens.h"

namespace fs = std::filesystem;
using platform::WindowRect;

namespace {

// Room for the 640x480 screen doubled with the window manager's frame: every emulated pixel is
// a 2x2 block of the screenshot, so pixels compare exactly.
constexpr int kScreenW = 1600, kScreenH = 1200;
constexpr const char* kMesh = "fuzz/corpus/mesh_file/moved.msh";  // a point moved in mesh 2

bool DesktopToolsThere() {
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "import"})
        if (!OnPath(tool)) return false;
    return true;
}

#define REQUIRE_DESKTOP()     \
    if (!DesktopToolsThere()) \
    GTEST_SKIP() << "Xvfb, openbox, xdotool, xwininfo, xprop or ImageMagick's import is missing"

bool WaitUntil(const std::function<bool()>& done, double seconds = 30) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void Shell(const std::string& command) {
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// The program's window on the X screen: its id and its drawable area.
struct Window {
    std::string id;
    WindowRect area;
};

bool FindWindow(Window& w) {
    const std::string ids =
        Output("xdotool search --onlyvisible --name '^TARVIK 2[.]0' 2>/dev/null");
    if (ids.empty()) return false;
    w.id = ids.substr(0, ids.find('\n'));
    const std::string info = Output("xwininfo -id " + w.id + " 2>/dev/null");
    auto field = [&](const char* name) {
        const size_t at = info.find(name);
        return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + std::strlen(name));
    };
    w.area = WindowRect{field("Absolute upper-left X:"), field("Absolute upper-left Y:"),
                        field("Width:"), field("Height:")};
    return w.area.w > 0 && w.area.h > 0;
}

struct Shot {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
};

Shot TakeShot() {
    Shot s;
    const std::string file = ScratchPath("desktop.png");
    if (std::system(("import -window root '" + file + "' 2>/dev/null").c_str()) == 0)
        platform::ReadPng(file, s.pixels, s.w, s.h);
    return s;
}

// Where the window shows an emulated screen of lw x lh, enlarged by a whole factor.
struct View {
    WindowRect at;  // on the X screen
    int scale = 0;
};

View ViewOf(const Window& w, int lw, int lh) {
    const WindowRect v = platform::ScreenViewport(lw, lh, w.area.w, w.area.h);
    return View{{w.area.x + v.x, w.area.y + v.y, v.w, v.h}, v.w / lw};
}

uint32_t Shown(const Shot& s, const View& v, int ex, int ey) {
    const size_t x = static_cast<size_t>(v.at.x + ex * v.scale);
    const size_t y = static_cast<size_t>(v.at.y + ey * v.scale);
    return s.pixels.empty() ? 0xFFFFFFFF : s.pixels[y * s.w + x] & 0xFFFFFF;
}

// Whether the window shows the emulated pixels `want` (lw x lh) in the rectangle given, every
// pixel of each 2x2 block.
bool Shows(const Shot& s, const Window& w, const std::vector<uint32_t>& want, int lw, int lh,
           int x1, int y1, int x2, int y2) {
    const View v = ViewOf(w, lw, lh);
    if (v.scale != 2 || s.pixels.empty()) return false;
    for (int ey = y1; ey < y2; ++ey)
        for (int ex = x1; ex < x2; ++ex)
            for (int d = 0; d < 4; ++d) {
                const size_t x = static_cast<size_t>(v.at.x + 2 * ex + (d & 1));
                const size_t y = static_cast<size_t>(v.at.y + 2 * ey + d / 2);
                if ((s.pixels[y * s.w + x] & 0xFFFFFF) != (want[ey * lw + ex] & 0xFFFFFF))
                    return false;
            }
    return true;
}

// The text screen as our own text screen draws it, every cell but the cursor's (it blinks).
bool ShowsText(const Shot& s, const Window& w, const platform::TextScreen& t) {
    std::vector<uint32_t> want;
    int tw = 0, th = 0;
    platform::DrawTextScreen(t, platform::WindowConsoleFont(), false, want, tw, th);
    const int cellH = th / platform::kTextRows;
    for (int row = 0; row < platform::kTextRows; ++row) {
        const bool cursor = row == t.row;
        const int split = cursor ? t.column * 8 : tw;
        if (!Shows(s, w, want, tw, th, 0, row * cellH, split, (row + 1) * cellH)) return false;
        if (cursor && !Shows(s, w, want, tw, th, split + 8, row * cellH, tw, (row + 1) * cellH))
            return false;
    }
    return true;
}

// Whether the text screen's row shows `text` from its first column.
bool RowShows(const Shot& s, const Window& w, int row, const std::string& text) {
    platform::TextScreen t;
    t.MoveTo(row + 1, 1);
    t.Write(text.c_str());
    std::vector<uint32_t> want;
    int tw = 0, th = 0;
    platform::DrawTextScreen(t, platform::WindowConsoleFont(), false, want, tw, th);
    const int cellH = th / platform::kTextRows;
    return Shows(s, w, want, tw, th, 0, row * cellH, 8 * static_cast<int>(text.size()),
                 (row + 1) * cellH);
}

// A press of the left button at layout position (x, y) of the 640x480 screen.
void Click(const Window& w, int x, int y) {
    const View v = ViewOf(w, 640, 480);
    Shell("xdotool mousemove " + std::to_string(v.at.x + 2 * x + 1) + " " +
          std::to_string(v.at.y + 2 * y + 1) + " click 1");
}

// Keys go to the window that has the focus: the program's.
void Type(const Window& w, const std::string& keys) {
    Shell("xdotool windowactivate --sync " + w.id + " >/dev/null 2>&1; xdotool key " + keys);
}

// The graphics screen is up again: the bottom of the window is the main screen's face, not
// the black below the text screen.
bool GraphicsShown(const Window& w) {
    const Shot s = TakeShot();
    return !s.pixels.empty() &&
           (s.pixels[static_cast<size_t>(w.area.y + w.area.h - 4) * s.w + w.area.x + w.area.w / 2] &
            0xFFFFFF) != 0;
}

// "Kivo!" once the main screen is up (the window shows the start's text before it).
void StartKivo(const Window& w) {
    EXPECT_TRUE(WaitUntil([&] { return GraphicsShown(w); })) << "no main screen";
    Click(w, 18, 383);
}

std::string OutputSoFar(const std::string& dir) {
    return ReadWholeFile(dir + "/.stdout");
}

// Printed output with the frame times, which follow the clock, and the run's directory taken
// out.
std::string Untimed(std::string out, const std::string& dir) {
    for (size_t at; (at = out.find(dir)) != std::string::npos;) out.replace(at, dir.size(), "DIR");
    return std::regex_replace(out, std::regex("[0-9.]+ Seconds"), "# Seconds");
}

// The files a run left, by name, hidden ones too (a video's temporary file is), but not the
// test's own: the captured output, the script, the kept meshes.
std::map<std::string, std::string> Files(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name == ".stdout" || name == ".stderr" || name == ".script" || name == ".state")
            continue;
        files[name] = e.is_regular_file() ? ReadWholeFile(e.path()) : "(dir)";
    }
    return files;
}

ProcessOptions Session(std::vector<std::string> words) {
    ProcessOptions o;
    o.workDir = MakeTempDir();
    o.args = {SourcePath("samples/FACE.TGA"), SourcePath("samples/CAT.TGA"), "/640", "/M",
              SourcePath(kMesh)};
    o.args.insert(o.args.end(), words.begin(), words.end());
    o.env = {{"TARVIK_THREADS", "2"}};
    o.timeoutSeconds = 90;
    return o;
}

// The same session at the window: `drive` is called once the window is there.
ProcessResult AtTheWindow(ProcessOptions o, const std::function<void(const Window&)>& drive) {
    o.headless = false;
    // The X and GL libraries a real window loads keep allocations to the end; leaks are looked
    // for in the headless runs.
    o.env.emplace_back("ASAN_OPTIONS", "detect_leaks=0");
    bool driven = false;
    o.whileRunning = [&](int) {
        if (driven) return;
        driven = true;
        Window w;
        if (!WaitUntil([&] { return FindWindow(w); })) {
            ADD_FAILURE() << "no window appeared";
            return;
        }
        drive(w);
    };
    return RunTarvik(o);
}

const char* kKivo = "click 18 383\n";
const char* kQuit = "click 95 383\nkey Y\n";

}  // namespace

// With a display the window is there from the start and shows the text mode as our text
// screen draws the same output: the usage screen of a start with one picture, answered by a key
// typed at the window; the start-up messages and the error of a picture that cannot be opened,
// which the window keeps in view (its title says so) until a key. Standard output and the exit
// code are a headless run's.
TEST(DesktopSession, TextModeAtStartIsShownAndAnsweredInTheWindow) {
    REQUIRE_DESKTOP();
    XServer x(kScreenW, kScreenH);
    ASSERT_TRUE(x.Up());
    ASSERT_TRUE(x.StartWindowManager());
    const struct {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
        bool held;  // kept in view by the window, not by the program's wait for a key
    } cases[] = {
        {"usage", {SourcePath("samples/FACE.TGA")}, 1, false},
        {"no such picture", {SourcePath("samples/FACE.TGA"), "NOSUCH.TGA"}, 4, true},
    };
    for (const auto& c : cases) {
        ProcessOptions o;
        o.args = c.args;
        o.timeoutSeconds = 60;
        const ProcessResult headless = RunTarvik(o);
        ASSERT_EQ(headless.exitCode, c.exitCode) << c.name << "\n" << headless.out << headless.err;
        platform::TextScreen expected;
        expected.Write(headless.out.c_str());
        bool shown = false;
        std::string title;
        const ProcessResult r = AtTheWindow(o, [&](const Window& w) {
            shown = WaitUntil([&] { return ShowsText(TakeShot(), w, expected); });
            title = Output("xdotool getwindowname " + w.id + " 2>/dev/null");
            Type(w, "space");
        });
        EXPECT_TRUE(shown) << c.name << ": the text screen in the window";
        EXPECT_EQ(title.find("press a key to close") != std::string::npos, c.held)
            << c.name << ": " << title;
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << r.err;
        EXPECT_EQ(r.out, headless.out) << c.name;
    }
}

// "Text display while morphing" in the window: a screenshot during the render shows its
// progress line; Esc typed at the window stops it after the frame under way ("stopped early",
// the main screen again), and the frames written are whole, the bytes of a headless run's. The
// whole render at the window leaves the files and standard output of the same render headless.
TEST(DesktopSession, TextDisplayRenderShowsItsProgressAndStopsOnEsc) {
    REQUIRE_DESKTOP();
    XServer x(kScreenW, kScreenH);
    ASSERT_TRUE(x.Up());
    ASSERT_TRUE(x.StartWindowManager());
    constexpr int kFrames = 200;
    const std::string total = std::to_string(kFrames);
    ProcessOptions h = Session({"/T", "/N", total});
    h.script = std::string(kKivo) + "wait 200\nkey Space\n" + kQuit;
    const ProcessResult headless = RunTarvik(h);
    ASSERT_EQ(headless.exitCode, 0) << headless.out << headless.err;
    const auto reference = Files(h.workDir);
    ASSERT_EQ(reference.size(), static_cast<size_t>(kFrames)) << headless.out;

    // Stopped with Esc.
    ProcessOptions o = Session({"/T", "/N", total});
    int seenAt = 0;
    bool stopped = false, back = false;
    ProcessResult r = AtTheWindow(o, [&](const Window& w) {
        StartKivo(w);
        WaitUntil([&] {
            const Shot s = TakeShot();
            for (int k = 2; k < kFrames / 2 && seenAt == 0; ++k)
                if (RowShows(s, w, 0, "Morphing frame " + std::to_string(k) + " of " + total))
                    seenAt = k;
            return seenAt != 0 || OutputSoFar(o.workDir).find("Press any") != std::string::npos;
        });
        Type(w, "Escape");
        stopped = WaitUntil(
            [&] { return OutputSoFar(o.workDir).find("(stopped early)") != std::string::npos; });
        back = WaitUntil([&] { return GraphicsShown(w); });
        Click(w, 95, 383);
        Type(w, "y");
    });
    EXPECT_NE(seenAt, 0) << "a screenshot shows \"Morphing frame k of " << total << "\"";
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(back) << "the main screen again";
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    const auto written = Files(o.workDir);
    EXPECT_GE(static_cast<int>(written.size()), seenAt - 1);
    EXPECT_LT(written.size(), reference.size()) << "Esc stopped the render";
    for (const auto& [name, bytes] : written) {
        const auto same = reference.find(name);
        ASSERT_NE(same, reference.end()) << name;
        EXPECT_TRUE(bytes == same->second) << name << " is whole";
    }

    // The whole render, answered at the window.
    ProcessOptions whole = Session({"/T", "/N", "12"});
    ProcessOptions wholeHeadless = Session({"/T", "/N", "12"});
    wholeHeadless.script = h.script;
    const ProcessResult hr = RunTarvik(wholeHeadless);
    ASSERT_EQ(hr.exitCode, 0) << hr.out << hr.err;
    r = AtTheWindow(whole, [&](const Window& w) {
        StartKivo(w);
        WaitUntil(
            [&] { return OutputSoFar(whole.workDir).find("Press any key") != std::string::npos; });
        Type(w, "space");
        WaitUntil([&] { return GraphicsShown(w); });
        Click(w, 95, 383);
        Type(w, "y");
    });
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(Untimed(r.out, whole.workDir), Untimed(hr.out, wholeHeadless.workDir));
    EXPECT_TRUE(Files(whole.workDir) == Files(wholeHeadless.workDir));
}

namespace {

// The video box as the program draws it, from the screen toolkit in this process: the line
// "Encoding frame N of M" for every N, to be told apart in a screenshot.
std::vector<std::vector<uint32_t>> EncodingLines(int frames) {
    screen_test::SetUpScreen("/640");
    InstallSequenceDisplay();
    std::vector<std::vector<uint32_t>> lines(frames + 1);
    for (int n = 1; n <= frames; ++n) {
        sequenceDisplay.showFliBox();
        sequenceDisplay.showFliText(
            ("Encoding frame " + std::to_string(n) + " of " + std::to_string(frames)).c_str());
        int w = 0, h = 0;
        platform::CaptureScreen(lines[n], w, h);
    }
    sequenceDisplay = SequenceDisplay{};
    return lines;
}

// Which line the box shows (0: none). The palette here is not the program's, so the ink (black
// in both) is what is compared.
int LineShown(const Shot& s, const Window& w, const std::vector<std::vector<uint32_t>>& lines) {
    const View v = ViewOf(w, 640, 480);
    if (v.scale != 2 || s.pixels.empty()) return 0;
    for (size_t n = 1; n < lines.size(); ++n) {
        bool same = true;
        for (int y = 141; y < 168 && same; ++y)
            for (int x = 141; x < 499 && same; ++x)
                same = (Shown(s, v, x, y) == 0) == ((lines[n][y * 640 + x] & 0xFFFFFF) == 0);
        if (same) return static_cast<int>(n);
    }
    return 0;
}

// How far the box's bar is filled, in layout pixels.
int BarShown(const Shot& s, const Window& w) {
    const View v = ViewOf(w, 640, 480);
    int filled = 0;
    for (int x = 192; x < 449; ++x) filled += Shown(s, v, x, 178) != 0;
    return filled;
}

}  // namespace

// An interactive "Kivo!" with /MP4 at 1920x1080: while the video is encoded the box shows
// "Encoding frame N of M" advancing, with its bar, and the window's close button is kept for
// the quit prompt after it. Esc typed at the window stops the encoding: no video and no
// temporary file stays, the frames do, and the main screen comes back as a fresh start draws
// it.
TEST(DesktopSession, Mp4EncodingShowsItsProgressAndStopsOnEsc) {
    REQUIRE_DESKTOP();
    XServer x(kScreenW, kScreenH);
    ASSERT_TRUE(x.Up());
    ASSERT_TRUE(x.StartWindowManager());
    constexpr int kFrames = 20;
    const auto lines = EncodingLines(kFrames);
    const std::vector<std::string> words = {
        "/RX", "1920", "/RY", "1080", "/N", std::to_string(kFrames), "/MP4"};
    // A fresh start's main screen, the pointer where the window's will be.
    ProcessOptions h = Session(words);
    h.script = "move 600 470\nshot main.png\n" + std::string(kQuit);
    const ProcessResult headless = RunTarvik(h);
    ASSERT_EQ(headless.exitCode, 0) << headless.out << headless.err;
    std::vector<uint32_t> fresh;
    int fw = 0, fh = 0;
    ASSERT_TRUE(platform::ReadPng(h.workDir + "/main.png", fresh, fw, fh));
    ASSERT_EQ(fw, 640);

    for (const bool esc : {false, true}) {
        ProcessOptions o = Session(words);
        // A slower preset than the program's, so that the encoding lasts long enough to be
        // watched and stopped.
        o.env.push_back({"TARVIK_MP4_PRESET", "medium"});
        std::vector<int> linesSeen, barsSeen;
        bool sameAsFresh = false, quitAsked = false;
        const ProcessResult r = AtTheWindow(o, [&](const Window& w) {
            StartKivo(w);
            WaitUntil(
                [&] {
                    const Shot s = TakeShot();
                    const int n = LineShown(s, w, lines);
                    if (n != 0 && (linesSeen.empty() || linesSeen.back() != n)) {
                        linesSeen.push_back(n);
                        barsSeen.push_back(BarShown(s, w));
                        // The window manager's close (its Alt+F4) while the encoder works.
                        if (!esc && linesSeen.size() == 1) Type(w, "alt+F4");
                    }
                    return (esc && !linesSeen.empty()) || (n == 0 && !linesSeen.empty());
                },
                60);
            if (!esc) {
                // The close was kept: the quit prompt comes with the main screen, and Y ends
                // (a Y before the prompt is a key the main screen ignores).
                Window still;
                int polls = 0;
                quitAsked = WaitUntil([&] {
                    if (polls++ % 25 == 0) Type(w, "y");
                    return !FindWindow(still);
                });
                if (!quitAsked) {
                    Click(w, 95, 383);
                    Type(w, "y");
                }
                return;
            }
            Type(w, "Escape");
            Shell("xdotool mousemove " + std::to_string(ViewOf(w, 640, 480).at.x + 1201) + " " +
                  std::to_string(ViewOf(w, 640, 480).at.y + 941));
            sameAsFresh =
                WaitUntil([&] { return Shows(TakeShot(), w, fresh, 640, 480, 0, 0, 640, 480); });
            Click(w, 95, 383);
            Type(w, "y");
        });
        const std::string what = esc ? "stopped" : "finished";
        EXPECT_EQ(r.exitCode, 0) << what << "\n" << r.out << r.err;
        ASSERT_FALSE(linesSeen.empty()) << what << ": the box showed no line";
        const auto files = Files(o.workDir);
        for (int k = 1; k <= kFrames; ++k) {
            char name[16];
            std::snprintf(name, sizeof name, "KIVO%04d.tga", k);
            EXPECT_EQ(files.count(name), 1u) << what << ": " << name << " stays";
        }
        EXPECT_EQ(files.size(), static_cast<size_t>(kFrames + (esc ? 0 : 1)))
            << what << ": the video, and no temporary file";
        if (esc) {
            EXPECT_EQ(files.count("KIVO.mp4"), 0u);
            EXPECT_TRUE(sameAsFresh) << "the main screen, with both meshes, as drawn afresh";
            continue;
        }
        EXPECT_EQ(files.count("KIVO.mp4"), 1u);
        EXPECT_TRUE(quitAsked) << "closing the window while it encoded asked to quit";
        EXPECT_GE(linesSeen.size(), 2u) << "the line advances";
        for (size_t i = 1; i < linesSeen.size(); ++i) {
            EXPECT_GT(linesSeen[i], linesSeen[i - 1]);
            EXPECT_GE(barsSeen[i], barsSeen[i - 1]) << "the bar grows";
        }
    }
}
