// The emulated PC's one reset: whatever a run left in any device, the machine afterwards is
// the one a fresh process starts with.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/dos_files.h"
#include "platform/emm.h"
#include "platform/emulated_pc.h"
#include "platform/graphics_library.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/quit_request.h"
#include "platform/screen_hooks.h"
#include "platform/script.h"
#include "platform/speaker.h"
#include "platform/svga_kit.h"
#include "platform/terminal.h"
#include "platform/timer.h"
#include "platform/video_adapter.h"

namespace {

// AH 0x42 asks the expanded memory manager for its page counts; the free pages come back in BX.
int FreePages() {
    platform::emm::Registers r;
    r.ax = 0x4200;
    platform::emm::Interrupt67(r);
    return r.bx;
}

// Screen width hook whose answer differs from the adapter's 640, so a hook that outlives the reset
// shows in the width read afterwards.
int Width1024() {
    return 1024;
}

}  // namespace

TEST(EmulatedPc, ResetLeavesNothingOfTheRunBefore) {
    // Earlier tests share this process, so the free page count to compare with is taken from a
    // machine just reset.
    platform::ResetEmulatedPc();
    const int freshFree = FreePages();
    ASSERT_GT(freshFree, 1);

    // A run that touched every device.
    platform::emm::Registers r;
    // AH 0x43 allocates BX pages, here one, and a zero AH reports success. The page is
    // deliberately never released: only the reset can bring the count back to freshFree.
    r.ax = 0x4300;
    r.bx = 1;
    platform::emm::Interrupt67(r);
    ASSERT_EQ(r.ax >> 8, 0);
    ASSERT_TRUE(platform::BiosSetVideoMode(platform::kModeVesa640));
    ASSERT_EQ(platform::SvgaWhichVga(), 1);
    ASSERT_TRUE(platform::SvgaSetMode(640));
    platform::GfxSetColor(9);
    ASSERT_GT(platform::GfxRegisterFonts(std::string(TARVIK_SOURCE_DIR) + "/fonts/*.FON"), 0);
    ASSERT_EQ(platform::GfxSetFont("t'modern'h20"), 0);
    platform::MouseSetRange(100, 100);
    platform::MouseMoveTo(50, 60);
    platform::MouseSetButtons(1);
    platform::MouseShowCursor();
    platform::PushKey('k');
    platform::RequestQuit();
    platform::SetTickCountStart(5000);
    platform::OutPort(0x61, 3);
    platform::SetScreenHooks({Width1024, platform::CaptureScreen});
    std::vector<platform::ScriptAction> actions;
    std::string error;
    ASSERT_TRUE(platform::ParseScript("key x\n", actions, error)) << error;
    platform::UseScript(actions);
    // Left open on purpose, so that the reset has a file to close.
    ASSERT_NE(platform::OpenTempStream(), nullptr);
    for (int i = 0; i < 1000; ++i) platform::CurrentBackend().Pump();

    platform::ResetEmulatedPc();

    EXPECT_EQ(FreePages(), freshFree) << "the pages of the run before are given back";
    EXPECT_EQ(platform::videoAdapter.mode, platform::kModeText);
    EXPECT_TRUE(platform::InTextMode());
    EXPECT_TRUE(platform::videoAdapter.frame.empty());
    EXPECT_EQ(platform::GfxTextWidth("ABC"), 0) << "no font registered or selected";
    EXPECT_EQ(platform::graphicsState.colour, 15);
    EXPECT_FALSE(platform::MouseCursorShown());
    platform::MouseStatus m = platform::MouseGetStatus();
    EXPECT_EQ(m.buttons, 0);
    EXPECT_EQ(m.x, 0);
    EXPECT_EQ(m.y, 0);
    EXPECT_TRUE(platform::KeyBufferEmpty());
    EXPECT_FALSE(platform::TakeQuitRequest());
    EXPECT_FALSE(platform::ScriptActive());
    EXPECT_EQ(platform::InPort(0x61), 0);
    EXPECT_EQ(platform::HookedScreenWidth(), 640) << "the adapter's own width again, in text mode";
    EXPECT_EQ(platform::OpenFileCount(), 0);
    EXPECT_STREQ(platform::CurrentBackend().Name(), "headless");
    EXPECT_LT(platform::CurrentBackend().Ticks(), 1.0) << "a fresh backend's clock";
    // A start count of 5000 that survived the reset would put this reading far above 5.
    EXPECT_LT(platform::TickCount(), 5u) << "the start count is read again";
}

TEST(EmulatedPc, ResetReadsTheEnvironmentAgain) {
    setenv("TARVIK_MOUSE", "0", 1);
    setenv("TARVIK_EMS_PAGES", "0", 1);
    // The variables take effect through the reset, so the second reset below, after they are
    // unset, is also what gives later tests a machine with a mouse and expanded memory.
    platform::ResetEmulatedPc();
    EXPECT_FALSE(platform::MouseDriverPresent());
    EXPECT_EQ(platform::emm::DeviceNameBytes()[0], 0) << "no manager installed";
    unsetenv("TARVIK_MOUSE");
    unsetenv("TARVIK_EMS_PAGES");
    platform::ResetEmulatedPc();
    EXPECT_TRUE(platform::MouseDriverPresent());
    // Programs detect an expanded memory manager by these eight characters in its driver header.
    // The length is passed explicitly because a device name field has no terminating zero.
    EXPECT_EQ(std::string(platform::emm::DeviceNameBytes(), 8), "EMMXXXX0");
}
