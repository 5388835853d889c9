#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/backend.h"
#include "platform/keyboard.h"
#include "platform/quit_request.h"
#include "platform/video_adapter.h"

#ifdef TARVIK_HAVE_SDL
#include "platform/console_font.h"
#include "platform/file_drops.h"
#include "platform/sdl_window_state.h"
#include "platform/terminal.h"

using namespace platform;

// The offscreen driver goes through the system's EGL, whose loaded modules keep allocations
// that the leak checker reports; sanitizer builds test the dummy driver alone.
#ifdef __SANITIZE_ADDRESS__
const char* const kDrivers[] = {"dummy"};
#else
const char* const kDrivers[] = {"offscreen", "dummy"};
#endif

// The window under SDL's headless video drivers, as CI runs it.
TEST(SdlBackend, ShowsTheEmulatedScreenUnderHeadlessDrivers) {
    for (const char* driver : kDrivers) {
        setenv("SDL_VIDEODRIVER", driver, 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::unique_ptr<Backend> sdl = CreateSdlBackend();
        ASSERT_NE(sdl, nullptr) << driver;
        SetBackend(std::move(sdl));
        ConfigureVideoAdapter({0x101, 0x103}, 64);
        ASSERT_TRUE(BiosSetVideoMode(kModeVesa800)) << driver;
        SdlWindowState s = SdlBackendState();
        EXPECT_TRUE(s.open) << driver;
        EXPECT_TRUE(s.shown) << driver;
        EXPECT_TRUE(s.cursorHidden) << driver;
        EXPECT_EQ(s.title, "TARVIK 2.0") << driver;
        EXPECT_EQ(s.logicalWidth, 800) << driver;
        EXPECT_EQ(s.logicalHeight, 600) << driver;

        const uint8_t orange[3] = {63, 32, 0};
        BiosSetDacBlock(77, 1, orange);
        *FramePixel(400, 300) = 77;
        CurrentBackend().Idle();  // a wait presents the screen
        s = SdlBackendState();
        EXPECT_GT(s.presents, 0) << driver;
        EXPECT_EQ(s.centrePixel, 0xFF8200u) << driver;

        TakeQuitRequest();
        SdlPushCloseEvent();
        // SDL hands over events pushed after a poll cycle began at the next cycle.
        for (int i = 0; i < 3; ++i) CurrentBackend().Pump();
        EXPECT_TRUE(TakeQuitRequest()) << driver;
        EXPECT_FALSE(TakeQuitRequest()) << driver;

        // Text mode keeps the window, drawn as the text screen, and its keys reach the program.
        const SdlWindowState graphics = SdlBackendState();
        ASSERT_TRUE(BiosSetVideoMode(kModeText));
        TextPrint("Morphing frame 1 of 9\n");
        s = SdlBackendState();
        EXPECT_TRUE(s.shown) << driver;
        EXPECT_TRUE(s.textMode) << driver;
        EXPECT_EQ(s.logicalWidth, 640) << driver;
        EXPECT_EQ(s.logicalHeight,
                  WindowConsoleFont() != nullptr ? 25 * WindowConsoleFont()->height : 400)
            << driver;
        EXPECT_EQ(s.windowWidth, graphics.windowWidth) << driver << ": the window keeps its size";
        EXPECT_EQ(s.windowHeight, graphics.windowHeight) << driver;
        const int presents = s.presents;
        for (int i = 0; i < 100 && SdlBackendState().presents == presents; ++i)
            CurrentBackend().Idle();
        EXPECT_GT(SdlBackendState().presents, presents) << driver << ": the text screen is shown";
        SdlPushKey("Escape");
        EXPECT_EQ(ReadKey(), kKeyEsc) << driver;
        // A file dropped on the window waits for the program with the pixel it landed on.
        SdlPushDrop("/pictures/new face.png");
        FileDrop drop;
        for (int i = 0; i < 3 && !TakeDrop(drop); ++i) CurrentBackend().Pump();
        EXPECT_EQ(drop.paths, std::vector<std::string>{"/pictures/new face.png"}) << driver;
        EXPECT_GE(drop.x, 0) << driver;
        EXPECT_LT(drop.x, 640) << driver;
        EXPECT_EQ(SdlBackendState().drops, 1) << driver;
        CurrentBackend().Sound(262);
        CurrentBackend().Sound(0);
        SetBackend(CreateHeadlessBackend(true));
    }
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_AUDIODRIVER");
}
#endif

#ifdef TARVIK_HAVE_SDL
// Without a usable video driver no window opens, and the adapter then offers no graphics mode.
TEST(SdlBackend, NoWindowMeansNoMode) {
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    std::unique_ptr<Backend> sdl = CreateSdlBackend();
    ASSERT_NE(sdl, nullptr);
    SetBackend(std::move(sdl));
    ConfigureVideoAdapter({0x101, 0x103, 0x105}, 64);
    for (int mode : {kModeVesa1024, kModeVesa640, kModeVga16, kModeVga256})
        EXPECT_FALSE(BiosSetVideoMode(mode)) << std::hex << mode;
    EXPECT_FALSE(SdlBackendState().open);
    EXPECT_EQ(videoAdapter.mode, kModeText);
    SetBackend(CreateHeadlessBackend(true));
    unsetenv("SDL_VIDEODRIVER");
}
#endif
