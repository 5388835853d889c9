// The preview player inside one emulated PC: the way back to each of the four modes, the
// meshes it scales and gives back, its memory message, its delays and its screens.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "morph/frame_sequence.h"
#include "morph/preview_frames.h"
#include "platform/png_file.h"
#include "platform/screen_hooks.h"
#include "platform/timer.h"
#include "tests/session_support.h"
#include "tests/ui_screen_fixture.h"
#include "ui/frames.h"
#include "ui/palette.h"
#include "ui/preview_player.h"
#include "ui/preview_screen.h"

using namespace screen_test;

namespace {

void SetUpPreview(const ModeCase& m) {
    SetUpScreen(m.word);
    settings.modeWord = m.word;
    preview = PreviewState{};
    PushLine(1, 2);
    PushLine(0, 1);
    DrawMainScreen();
}

// The screen as the shot of a script would show it (the driver's cursor included).
std::vector<uint32_t> Capture() {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    EXPECT_TRUE(platform::HookedCapture(pixels, w, h));
    return pixels;
}

void CompareWithReference(const std::string& name) {
    std::vector<uint32_t> fresh;
    int w = 0, h = 0;
    ASSERT_TRUE(platform::HookedCapture(fresh, w, h)) << name;
    std::string path = std::string(TARVIK_SOURCE_DIR) + "/tests/reference/" + name + ".png";
    const char* update = std::getenv("TARVIK_UPDATE_REFERENCES");
    if (update != nullptr && std::string(update) == "1") {
        ASSERT_TRUE(platform::WritePng(path, fresh.data(), w, h)) << path;
        return;
    }
    std::vector<uint32_t> reference;
    int rw = 0, rh = 0;
    ASSERT_TRUE(platform::ReadPng(path, reference, rw, rh)) << path;
    ASSERT_EQ(rw, w) << name;
    ASSERT_EQ(rh, h) << name;
    for (size_t k = 0; k < fresh.size(); ++k)
        ASSERT_EQ(fresh[k], reference[k]) << name << " differs first at " << k % w << "," << k / w;
}

}  // namespace

// Whatever mode the run is in, the preview's own mode, fonts and colours do not outlast it:
// the main screen comes back pixel for pixel, with the meshes and the line history exactly
// as they were, the fonts of the mode and the mouse over the whole screen.
TEST(Preview, ReturnsToTheMainScreenOfEveryMode) {
    for (const ModeCase& m : kModes) {
        SetUpPreview(m);
        const std::vector<uint8_t> before = ScreenIndexes();
        const MeshSet meshesBefore = meshSet;
        const UiColors coloursBefore = uiColors;
        const int widthBefore = TextWidth("Preview");
        UseScriptText("key Esc\n");
        RunPreview();
        const int mode = m.planar          ? platform::kModeVga16
                         : m.width == 1024 ? platform::kModeVesa1024
                         : m.width == 800  ? platform::kModeVesa800
                                           : platform::kModeVesa640;
        EXPECT_EQ(platform::videoAdapter.mode, mode) << m.name;
        EXPECT_EQ(platform::videoAdapter.width, m.width) << m.name;
        EXPECT_EQ(settings.screenWidth, m.width) << m.name;
        EXPECT_EQ(std::memcmp(&meshSet.mesh1, &meshesBefore.mesh1, sizeof(Mesh)), 0) << m.name;
        EXPECT_EQ(std::memcmp(&meshSet.mesh2, &meshesBefore.mesh2, sizeof(Mesh)), 0) << m.name;
        EXPECT_EQ(std::memcmp(&meshSet.history, &meshesBefore.history, sizeof(LineHistory)), 0)
            << m.name;
        EXPECT_EQ(std::memcmp(&uiColors, &coloursBefore, sizeof(UiColors)), 0) << m.name;
        EXPECT_EQ(TextWidth("Preview"), widthBefore) << m.name;
        EXPECT_EQ(FirstDifference(ScreenIndexes(), before), "") << m.name;
        platform::MouseMoveToPixel(5000, 5000);
        const platform::MouseStatus s = platform::MouseGetStatus();
        EXPECT_EQ(s.x, m.width - 1) << m.name;
        EXPECT_EQ(s.y, m.height - 1) << m.name;
        EXPECT_FALSE(platform::MouseCursorShown()) << m.name;
    }
}

// One frame more than the scratch pages hold: the two lines with their numbers on the main
// screen, no frame computed, and the main screen back after a click.
TEST(Preview, TooManyFramesShowTheMessageWithItsNumbers) {
    SetUpPreview(kModes[2]);
    const int fit = ScratchPages();
    ASSERT_GT(fit, 2);
    settings.frames.totalFrames = static_cast<int16_t>(fit + 5);
    settings.frames.startFrame = 3;
    settings.frames.endFrame = static_cast<int16_t>(fit + 3);
    currentFrame = 0;
    DrawMainScreen();
    const std::vector<uint8_t> main = ScreenIndexes();

    // The expected message, drawn here on a copy of the main screen.
    char line1[96], line2[64];
    std::snprintf(line1, sizeof line1, "Not enough memory to preview frames 3 to %d (%d frames)",
                  fit + 3, fit + 1);
    std::snprintf(line2, sizeof line2, "(Enough memory for %d frames)", fit);
    HidePointer();
    const int w = TextWidth(line1);
    FillArea(310 - w / 2, 210, 330 + w / 2, 260, uiColors.face);
    DrawFrame(310 - w / 2, 210, 330 + w / 2, 260);
    DrawText(320 - w / 2, 220, line1);
    DrawText(330 - TextWidth(line2) / 2, 235, line2);
    const std::vector<uint32_t> expected = Capture();
    DrawMainScreen();

    std::string shot = MakeTempDir() + "/message.png";
    UseScriptText("move 600 470\nshot " + shot + "\npress left\nrelease\n");
    RunPreview();
    Screen s = LoadShot(shot);
    ASSERT_EQ(s.pixels.size(), expected.size());
    int wrong = 0;  // inside the box (at 640x480 layout units are pixels)
    for (int y = 210; y <= 260; ++y)
        for (int x = 310 - w / 2; x <= 330 + w / 2; ++x)
            wrong += s.At(x, y) != expected[y * 640 + x] ? 1 : 0;
    EXPECT_EQ(wrong, 0) << "the message as drawn here";
    EXPECT_EQ(currentFrame, 0) << "no frame was computed";
    EXPECT_EQ(platform::videoAdapter.mode, platform::kModeVesa640);
    HidePointer();
    EXPECT_EQ(FirstDifference(ScreenIndexes(), main), "");
}

TEST(Preview, DelaysFollowTheSpeed) {
    const struct {
        int speed, ticks;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {31, 18}, {98, 56}, {99, 56}};
    for (const auto& c : cases)
        EXPECT_EQ(PreviewDelayTicks(c.speed), c.ticks) << "speed " << c.speed;
}

// The BIOS count goes back to 0 at midnight; a frame shown just before it still waits its 56
// ticks and no more.
TEST(Preview, DelayEndsAcrossTheDailyWrap) {
    SetUpPreview(kModes[2]);
    ASSERT_TRUE(platform::GfxSetVideoMode(platform::kModeVga256));
    preview.previewSpeed = 99;
    for (uint32_t start : {0u, platform::kTicksPerDay - 3, platform::kTicksPerDay - 56,
                           platform::kTicksPerDay - 1}) {
        platform::SetTickCountStart(0);
        const uint32_t now = platform::TickCount();
        platform::SetTickCountStart(start + platform::kTicksPerDay - now);
        const double before = platform::CurrentBackend().Ticks();
        ShowPreviewFrame(1);
        const double waited = platform::CurrentBackend().Ticks() - before;
        EXPECT_GE(waited, 55.0) << "start " << start;
        EXPECT_LE(waited, 57.0) << "start " << start;
    }
    platform::SetTickCountStart(0);
    EXPECT_EQ(platform::TicksElapsed(platform::kTicksPerDay - 2, 3), 5u);
    EXPECT_EQ(platform::TicksElapsed(7, 7), 0u);
}

// The preview screen of the samples' first frame with both toggles off, then LOOP pressed on,
// then the speed at 99.
TEST(Preview, ReferenceScreens) {
    SetUpPreview(kModes[2]);
    uint8_t* blocks[4];
    for (auto& b : blocks) b = static_cast<uint8_t*>(std::calloc(kPreviewBlockBytes, 1));
    previewImages = PreviewImages{blocks[0], blocks[1], blocks[2], blocks[3]};
    settings.frames.endFrame = 3;
    RescaleForPreview();
    ComputePreviewFrames();
    preview.frames = 3;
    preview.previewLoop = 0;
    preview.previewPing = 0;
    uiColors.face = kPreviewFace;
    uiColors.dark = kPreviewDark;
    uiColors.light = kPreviewLight;
    ASSERT_TRUE(DrawPreviewScreen());
    ShowPreviewFrame(1);
    CompareWithReference("preview_idle");
    PreviewClick(140, 190);
    EXPECT_EQ(preview.previewLoop, 1);
    CompareWithReference("preview_loop_on");
    preview.previewSpeed = 99;
    ShowSpeedValue();
    CompareWithReference("preview_speed_99");
    previewImages = PreviewImages{};
    for (auto& b : blocks) std::free(b);
}
