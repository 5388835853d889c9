// The real window on a real X server (Xvfb) of two sizes: where it opens, how large, what it
// shows, which emulated pixel the pointer is on, and that it keeps its place when the mode
// changes. The geometry is read back with xwininfo, the picture with a screenshot of the
// server's root window, the pointer moved with xdotool. Skipped where these are missing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/console_font.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/png_file.h"
#include "platform/terminal.h"
#include "platform/text_screen.h"
#include "platform/video_adapter.h"
#include "platform/window_fit.h"
#include "process_runner.h"
#include "tests/x_server.h"

#ifdef TARVIK_HAVE_SDL
#include "platform/sdl_window_state.h"

using namespace platform;

namespace {

// The window's geometry as the X server knows it.
WindowRect XGeometry() {
    std::string info = Output("xwininfo -name 'TARVIK 2.0' 2>/dev/null");
    auto field = [&](const char* name) {
        size_t at = info.find(name);
        return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + std::strlen(name));
    };
    return WindowRect{field("Absolute upper-left X:"), field("Absolute upper-left Y:"),
                      field("Width:"), field("Height:")};
}

std::string Show(const WindowRect& r) {
    return std::to_string(r.w) + "x" + std::to_string(r.h) + " at (" + std::to_string(r.x) + ", " +
           std::to_string(r.y) + ")";
}

// Lets the window present the emulated screen, then takes a screenshot of the whole X screen.
std::vector<uint32_t> Screenshot(int& w, int& h) {
    for (int i = 0; i < 10; ++i) {
        CurrentBackend().Idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::string file = ScratchPath("root.png");
    std::vector<uint32_t> pixels;
    if (std::system(("import -window root '" + file + "' 2>/dev/null").c_str()) != 0) return pixels;
    ReadPng(file, pixels, w, h);
    return pixels;
}

// The driver's coordinates after the X pointer moved to screen position (x, y).
MouseStatus PointerAt(int x, int y) {
    std::system(("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y)).c_str());
    int seen = SdlBackendState().mouseMotions;
    for (int i = 0; i < 200 && SdlBackendState().mouseMotions == seen; ++i) CurrentBackend().Idle();
    return MouseGetStatus();
}

// Where the picture sits in the window, as the backend last laid it out.
WindowRect ViewOf(const SdlWindowState& s) {
    return WindowRect{s.viewX, s.viewY, s.viewWidth, s.viewHeight};
}

struct PointerCase {
    int x, y;    // window pixel
    int px, py;  // driver position
};

// The pointer on each window pixel reads the driver position the case names.
void ExpectPointerReads(const WindowRect& window, const std::vector<PointerCase>& cases,
                        const char* xNote = "") {
    for (const PointerCase& c : cases) {
        MouseStatus m = PointerAt(window.x + c.x, window.y + c.y);
        EXPECT_EQ(m.x, c.px) << "window (" << c.x << ", " << c.y << ")" << xNote;
        EXPECT_EQ(m.y, c.py) << "window (" << c.x << ", " << c.y << ")";
    }
}

// A palette where each colour names its index, and a screen whose pixels are their column
// (or row) number modulo 256: a screenshot then tells which emulated pixel each window pixel shows.
void PaintCoordinates(bool columns) {
    uint8_t dac[256 * 3];
    for (int i = 0; i < 256; ++i) {
        dac[3 * i] = static_cast<uint8_t>(i & 63);
        dac[3 * i + 1] = static_cast<uint8_t>(i >> 6);
        dac[3 * i + 2] = 40;
    }
    BiosSetDacBlock(0, 256, dac);
    for (int y = 0; y < videoAdapter.height; ++y)
        for (int x = 0; x < videoAdapter.width; ++x)
            *FramePixel(x, y) = static_cast<uint8_t>(columns ? x : y);
}

// Every window pixel of the view shows the emulated pixel that DrawableToScreen names, and the
// bars beside the view are black.
void ExpectViewShowsCoordinates(const std::string& what) {
    SdlWindowState s = SdlBackendState();
    WindowRect view{s.viewX, s.viewY, s.viewWidth, s.viewHeight};
    std::vector<uint32_t> emulated;
    int ew = 0, eh = 0;
    for (bool columns : {true, false}) {
        PaintCoordinates(columns);
        ASSERT_TRUE(CaptureScreen(emulated, ew, eh));
        int sw = 0, sh = 0;
        std::vector<uint32_t> shot = Screenshot(sw, sh);
        ASSERT_FALSE(shot.empty()) << what;
        int wrong = 0;
        std::string first;
        for (int y = 0; y < s.windowHeight; ++y)
            for (int x = 0; x < s.windowWidth; ++x) {
                uint32_t seen = shot[static_cast<size_t>(s.windowY + y) * sw + s.windowX + x];
                uint32_t want = 0;
                if (x >= view.x && x < view.x + view.w && y >= view.y && y < view.y + view.h) {
                    int px = 0, py = 0;
                    DrawableToScreen(view, ew, eh, x, y, px, py);
                    want = emulated[static_cast<size_t>(py) * ew + px];
                }
                if (seen != want && wrong++ == 0)
                    first = "window pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
        EXPECT_EQ(wrong, 0) << what << (columns ? " columns" : " rows") << ", first at " << first;
    }
}

// The window on the test's X server, with the adapter's three VESA modes in 64 KB banks.
void UseWindowBackend() {
    SetBackend(CreateSdlBackend());
    ConfigureVideoAdapter({0x101, 0x103, 0x105}, 64);
}

struct Placement {
    int mode;
    WindowRect window;  // drawable area on the X screen
};

void ExpectPlacements(int screenW, int screenH, const std::vector<Placement>& cases) {
    for (const Placement& c : cases) {
        std::unique_ptr<Backend> sdl = CreateSdlBackend();
        ASSERT_NE(sdl, nullptr);
        SetBackend(std::move(sdl));
        ConfigureVideoAdapter({0x101, 0x103, 0x105}, 64);
        ASSERT_TRUE(BiosSetVideoMode(c.mode)) << std::hex << c.mode;
        CurrentBackend().Idle();
        WindowRect x = XGeometry();
        EXPECT_EQ(x, c.window) << std::hex << c.mode << std::dec << ": the server has it at "
                               << Show(x);
        EXPECT_GE(x.x, 0);
        EXPECT_GE(x.y, 0);
        EXPECT_LE(x.x + x.w, screenW) << "fully on the screen";
        EXPECT_LE(x.y + x.h, screenH) << "fully on the screen";
        SdlWindowState s = SdlBackendState();
        EXPECT_EQ((WindowRect{s.windowX, s.windowY, s.windowWidth, s.windowHeight}), c.window)
            << "SDL agrees";
        SetBackend(CreateHeadlessBackend(true));
    }
}

#define REQUIRE_X_TOOLS()                                                                  \
    if (!OnPath("Xvfb") || !OnPath("xwininfo") || !OnPath("xdotool") || !OnPath("import")) \
    GTEST_SKIP() << "Xvfb, xwininfo, xdotool or ImageMagick's import is missing"

}  // namespace

// A 1280x1024 screen: the 640x480 modes are doubled and centred, the larger ones shown one to
// one; nothing reaches past the screen.
TEST(WindowOnX, LargeScreenPlacesEveryModeFullyOnIt) {
    REQUIRE_X_TOOLS();
    XServer x(1280, 1024);
    ASSERT_TRUE(x.Up());
    ExpectPlacements(1280, 1024,
                     {{kModeVesa640, {0, 32, 1280, 960}},
                      {kModeVga16, {0, 32, 1280, 960}},
                      {kModeVesa800, {240, 212, 800, 600}},
                      {kModeVesa1024, {128, 128, 1024, 768}}});
}

// A 1366x768 laptop screen with a window manager: the title bar and frame count, so 1024x768 is
// shrunk until the whole frame is on the screen ("Kivo!" and "Quit" at the bottom stay in reach).
TEST(WindowOnX, FrameOfAWindowManagerStaysOnTheScreen) {
    REQUIRE_X_TOOLS();
    if (!OnPath("openbox") || !OnPath("xprop")) GTEST_SKIP() << "openbox or xprop is missing";
    XServer x(1366, 768);
    ASSERT_TRUE(x.Up());
    ASSERT_TRUE(x.StartWindowManager());
    UseWindowBackend();
    ASSERT_TRUE(BiosSetVideoMode(kModeVesa1024));
    int left = 0, right = 0, top = 0, bottom = 0;
    WindowRect w;
    for (int i = 0; i < 300; ++i) {  // the frame is known a moment after the window is shown
        CurrentBackend().Idle();
        std::string extents = Output("xprop -name 'TARVIK 2.0' _NET_FRAME_EXTENTS 2>/dev/null");
        size_t eq = extents.find('=');
        if (eq == std::string::npos || std::sscanf(extents.c_str() + eq + 1, "%d, %d, %d, %d",
                                                   &left, &right, &top, &bottom) != 4)
            continue;
        w = XGeometry();
        if (top > 0 && w.y - top >= 0 && w.y + w.h + bottom <= 768) break;
    }
    ASSERT_GT(top, 0) << "the window manager gave the window a title bar";
    EXPECT_GE(w.x - left, 0) << Show(w);
    EXPECT_GE(w.y - top, 0) << Show(w);
    EXPECT_LE(w.x + w.w + right, 1366) << Show(w);
    EXPECT_LE(w.y + w.h + bottom, 768) << Show(w) << ": the frame's bottom edge is on the screen";
    EXPECT_EQ(w.h, 768 - top - bottom) << "as tall as the screen allows";
    EXPECT_LE(std::abs(w.w * 768 - w.h * 1024), 1024) << Show(w) << ": aspect kept";
    const WindowRect view = ScreenViewport(1024, 768, w.w, w.h);
    SdlWindowState s = SdlBackendState();
    for (int i = 0; i < 100 && ViewOf(s) != view; ++i) {
        CurrentBackend().Idle();
        s = SdlBackendState();
    }
    EXPECT_EQ(ViewOf(s), view) << "the picture follows the new size";
}

// A 1024x600 screen: 1024x768 is shrunk to 800x600, aspect kept.
TEST(WindowOnX, SmallScreenShrinksTheLargeModeToFit) {
    REQUIRE_X_TOOLS();
    XServer x(1024, 600);
    ASSERT_TRUE(x.Up());
    ExpectPlacements(1024, 600,
                     {{kModeVesa1024, {112, 0, 800, 600}},
                      {kModeVesa800, {112, 0, 800, 600}},
                      {kModeVesa640, {192, 60, 640, 480}}});
}

// Enlarged two times: each emulated pixel is a 2x2 block, the pointer on it reads that pixel.
// Then the 320x200 mode and text mode come and go: the window stays, the small screen is
// scaled into it with bars above and below.
TEST(WindowOnX, EnlargedScreenPointerAndModeChanges) {
    REQUIRE_X_TOOLS();
    XServer x(1280, 1024);
    ASSERT_TRUE(x.Up());
    UseWindowBackend();
    ASSERT_TRUE(BiosSetVideoMode(kModeVesa640));
    MouseSetRange(639, 479);
    const WindowRect window{0, 32, 1280, 960};
    ASSERT_EQ(XGeometry(), window);
    ExpectViewShowsCoordinates("640x480 in 1280x960");
    ExpectPointerReads(
        window,
        {{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 3, 1, 1}, {639, 481, 319, 240}, {1279, 959, 639, 479}});

    ASSERT_TRUE(BiosSetVideoMode(kModeVga256));
    EXPECT_EQ(XGeometry(), window) << "the preview's mode keeps the window";
    SdlWindowState s = SdlBackendState();
    EXPECT_EQ(ViewOf(s), (WindowRect{0, 80, 1280, 800}));
    ExpectViewShowsCoordinates("320x200 in 1280x960");
    MouseSetRange(639, 199);
    ExpectPointerReads(window,
                       {{0, 80, 0, 0},
                        {5, 83, 2, 0},
                        {1279, 879, 638, 199},
                        {700, 0, 350, 0},
                        {700, 959, 350, 199}},
                       ": x counts 0..639 in this mode");

    ASSERT_TRUE(BiosSetVideoMode(kModeText));
    ASSERT_TRUE(BiosSetVideoMode(kModeVesa640));
    EXPECT_EQ(XGeometry(), window)
        << "back from text mode and the preview, the window is where it was";
    ExpectViewShowsCoordinates("640x480 again");
}

// Text mode in the window: it keeps its place and size, shows the text screen drawn with the
// console font (each character cell enlarged two times, like the 640x480 mode), and a key typed
// at it reaches the program.
TEST(WindowOnX, TextModeIsShownAndTakesKeys) {
    REQUIRE_X_TOOLS();
    XServer x(1280, 1024);
    ASSERT_TRUE(x.Up());
    UseWindowBackend();
    ASSERT_TRUE(BiosSetVideoMode(kModeVesa640));
    const WindowRect window{0, 32, 1280, 960};
    ASSERT_EQ(XGeometry(), window);
    ASSERT_TRUE(BiosSetVideoMode(kModeText));
    TextPrint("Morphing frame 2 of 9\n  Last Frame: 1.5 Seconds");
    EXPECT_EQ(XGeometry(), window) << "text mode keeps the window";
    std::vector<uint32_t> text;
    int tw = 0, th = 0;
    DrawTextScreen(textScreen, WindowConsoleFont(), false, text, tw, th);
    ASSERT_EQ(tw, 640);
    const WindowRect view = ScreenViewport(tw, th, window.w, window.h);
    int sw = 0, sh = 0;
    std::vector<uint32_t> shot = Screenshot(sw, sh);
    ASSERT_FALSE(shot.empty());
    EXPECT_EQ(ViewOf(SdlBackendState()), view);
    int wrong = 0, lit = 0;
    for (int y = 0; y < view.h; ++y)
        for (int px = 0; px < view.w; ++px) {
            const int ex = px * tw / view.w, ey = y * th / view.h;
            if (ey / (th / kTextRows) == textScreen.row && ex / 8 == textScreen.column)
                continue;  // the cursor blinks
            const uint32_t seen =
                shot[static_cast<size_t>(window.y + view.y + y) * sw + window.x + view.x + px];
            if (seen != text[static_cast<size_t>(ey) * tw + ex]) ++wrong;
            if (seen != 0) ++lit;
        }
    EXPECT_EQ(wrong, 0) << "the window shows the text screen";
    EXPECT_GT(lit, 1000) << "with its characters drawn";

    PointerAt(640, 512);  // without a window manager the keys go where the pointer is
    while (KeyWaiting()) ReadKey();
    ASSERT_EQ(std::system("xdotool key Escape"), 0);
    int key = 0;
    for (int i = 0; i < 300 && key == 0; ++i)
        if (KeyWaiting())
            key = ReadKey();
        else
            CurrentBackend().Idle();
    EXPECT_EQ(key, kKeyEsc) << "Esc typed at the window in text mode";
}

// Opened at start for the text screen: sized as for the 640x480 screen, it shows what is
// printed at once, with no device read in between (the program is busy loading), and the first
// graphics mode of another size sizes it as if it had opened there.
TEST(WindowOnX, WindowFromTheStartShowsTextAndFitsTheFirstMode) {
    REQUIRE_X_TOOLS();
    XServer x(1280, 1024);
    ASSERT_TRUE(x.Up());
    UseWindowBackend();
    CurrentBackend().ShowTextFromStart();
    const WindowRect window{0, 32, 1280, 960};
    ASSERT_EQ(XGeometry(), window) << "as the 640x480 modes";
    for (const char* line : {"Loading left image...\n", "Mapping colors...\n"}) {
        TextPrint(line);
        std::vector<uint32_t> text;
        int tw = 0, th = 0;
        DrawTextScreen(textScreen, WindowConsoleFont(), false, text, tw, th);
        const WindowRect view = ScreenViewport(tw, th, window.w, window.h);
        const std::string file = ScratchPath("start.png");
        ASSERT_EQ(std::system(("import -window root '" + file + "' 2>/dev/null").c_str()), 0);
        std::vector<uint32_t> shot;
        int sw = 0, sh = 0;
        ASSERT_TRUE(ReadPng(file, shot, sw, sh));
        int wrong = 0;
        for (int y = 0; y < view.h; ++y)
            for (int px = 0; px < view.w; ++px) {
                const int ex = px * tw / view.w, ey = y * th / view.h;
                if (ey / (th / kTextRows) == textScreen.row) continue;  // the cursor's row
                wrong += shot[static_cast<size_t>(window.y + view.y + y) * sw + window.x + view.x +
                              px] != text[static_cast<size_t>(ey) * tw + ex];
            }
        EXPECT_EQ(wrong, 0) << line << "shown without a device read";
    }
    ASSERT_TRUE(BiosSetVideoMode(kModeVesa1024));
    CurrentBackend().Idle();
    EXPECT_EQ(XGeometry(), (WindowRect{128, 128, 1024, 768})) << "fitted for 1024x768";
    ASSERT_TRUE(BiosSetVideoMode(kModeText));
    ASSERT_TRUE(BiosSetVideoMode(kModeVesa640));
    EXPECT_EQ(XGeometry(), (WindowRect{128, 128, 1024, 768})) << "later modes keep it";
}

// Shrunk: 1024x768 on a 1024x600 screen, then made smaller still by the user. The window shows
// the area average of the screen (one-pixel stripes come out grey, not dropped), and the
// pointer reads the pixel under it.
TEST(WindowOnX, ShrunkScreenIsSmoothAndPointsExactly) {
    REQUIRE_X_TOOLS();
    XServer x(1024, 600);
    ASSERT_TRUE(x.Up());
    UseWindowBackend();
    ASSERT_TRUE(BiosSetVideoMode(kModeVesa1024));
    MouseSetRange(1023, 767);
    const WindowRect window{112, 0, 800, 600};
    ASSERT_EQ(XGeometry(), window);
    // 1024 / 800 = 1.28: window pixel x shows emulated pixel trunc((x + 0.5) * 1.28).
    ExpectPointerReads(
        window,
        {{0, 0, 0, 0}, {1, 1, 1, 1}, {2, 2, 3, 3}, {399, 300, 511, 384}, {799, 599, 1023, 767}});

    // The user makes the window smaller.
    std::system("xdotool search --name 'TARVIK 2.0' windowsize 500 400");
    for (int i = 0; i < 100 && SdlBackendState().viewWidth != 500; ++i) {
        CurrentBackend().Idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    SdlWindowState s = SdlBackendState();
    const WindowRect view{0, 12, 500, 375};
    ASSERT_EQ(ViewOf(s), view);
    EXPECT_EQ(XGeometry(), (WindowRect{112, 0, 500, 400})) << "it stays where it was";

    const uint8_t blackWhite[6] = {0, 0, 0, 63, 63, 63};
    BiosSetDacBlock(0, 2, blackWhite);
    for (int y = 0; y < 768; ++y)
        for (int px = 0; px < 1024; ++px) *FramePixel(px, y) = static_cast<uint8_t>(px & 1);
    std::vector<uint32_t> emulated;
    int ew = 0, eh = 0;
    ASSERT_TRUE(CaptureScreen(emulated, ew, eh));
    std::vector<uint32_t> averaged(static_cast<size_t>(view.w) * view.h);
    ScreenShrinker().Shrink(emulated.data(), ew, eh, averaged.data(), view.w, view.h);
    int sw = 0, sh = 0;
    std::vector<uint32_t> shot = Screenshot(sw, sh);
    ASSERT_FALSE(shot.empty());
    int pure = 0, differ = 0;
    for (int y = 0; y < view.h; ++y)
        for (int px = 0; px < view.w; ++px) {
            uint32_t seen =
                shot[static_cast<size_t>(window.y + view.y + y) * sw + window.x + view.x + px];
            if (seen == 0 || seen == 0xFFFFFF) ++pure;
            if (seen != averaged[static_cast<size_t>(y) * view.w + px]) ++differ;
        }
    EXPECT_EQ(pure, 0) << "every shown pixel mixes a black and a white stripe";
    EXPECT_EQ(differ, 0) << "the window shows the area average";

    // 1024 / 500 = 2.048 across, 768 / 375 = 2.048 down, below a 12-pixel bar.
    ExpectPointerReads(window, {{0, 12, 1, 1},
                                {250, 200, 513, 386},
                                {0, 0, 1, 0},
                                {499, 386, 1022, 766},
                                {499, 399, 1022, 767}});
}
#endif

// A click whose press and release reach the window together (xdotool's, a touchpad's tap) is
// seen by a program that polls the buttons: first pressed, then released.
TEST(WindowOnX, AQuickClickIsSeenPressedThenReleased) {
    REQUIRE_X_TOOLS();
    XServer x(1280, 1024);
    ASSERT_TRUE(x.Up());
    UseWindowBackend();
    ASSERT_TRUE(BiosSetVideoMode(kModeVesa640));
    MouseSetRange(639, 479);
    for (const char* button : {"1", "3"}) {
        PointerAt(640, 512);
        // Both events are in the server's queue before the first poll.
        ASSERT_EQ(std::system((std::string("xdotool click ") + button).c_str()), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const int bit = button[0] == '1' ? 1 : 2;
        int pressedReads = 0;
        bool released = false;
        for (int i = 0; i < 20000 && !released; ++i) {
            const bool down = (MouseGetStatus().buttons & bit) != 0;
            if (down) ++pressedReads;
            released = pressedReads > 0 && !down;
            if (i % 100 == 99) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_GE(pressedReads, 3) << "button " << button << ": the press lasts a few reads";
        EXPECT_TRUE(released) << "button " << button;
    }
}

// The editing keys and the wheel typed at the real window reach the program as their codes:
// the ones with no character too, and with Ctrl and Shift held.
TEST(WindowOnX, EditingKeysAndTheWheelReachTheProgram) {
    REQUIRE_X_TOOLS();
    XServer x(1280, 1024);
    ASSERT_TRUE(x.Up());
    UseWindowBackend();
    ASSERT_TRUE(BiosSetVideoMode(kModeVesa640));
    MouseSetRange(639, 479);
    PointerAt(640, 512);  // without a window manager the keys go where the pointer is
    auto nextKey = [] {
        for (int i = 0; i < 300; ++i) {
            if (KeyWaiting()) return ReadKey();
            CurrentBackend().Idle();
        }
        return 0;
    };
    const struct {
        const char* typed;
        int code;
    } keys[] = {
        {"ctrl+z", kKeyCtrlZ},
        {"ctrl+y", kKeyCtrlY},
        {"ctrl+shift+z", kKeyCtrlZ + kKeyShift},
        {"F1", kKeyF1},
        {"Left", kKeyLeft},
        {"shift+Right", kKeyRight + kKeyShift},
        {"Up", kKeyUp},
        {"shift+Down", kKeyDown + kKeyShift},
        {"p", 'p'},
        {"shift+v", 'V'},
        {"comma", ','},
        {"period", '.'},
        {"question", '?'},
    };
    while (KeyWaiting()) ReadKey();
    for (const auto& k : keys) {
        ASSERT_EQ(std::system((std::string("xdotool key ") + k.typed).c_str()), 0);
        EXPECT_EQ(nextKey(), k.code) << k.typed;
        EXPECT_FALSE(KeyWaiting()) << k.typed << " gives one key";
    }
    MouseTakeWheel();
    for (const auto& [button, steps] : {std::pair{"4", -1}, std::pair{"5", 1}}) {
        ASSERT_EQ(std::system((std::string("xdotool click ") + button).c_str()), 0);
        int taken = 0;
        for (int i = 0; i < 300 && taken == 0; ++i) {
            CurrentBackend().Idle();
            taken = MouseTakeWheel();
        }
        EXPECT_EQ(taken, steps) << "button " << button;
    }
}
