/*
 * Runs the preview command from the memory check to the return to the main screen. RunPreview sets
 * the editable meshes aside, scales them in place, and has the whole sequence warped, blended and
 * stored before the screen changes mode, so playback only copies stored pages. The shared
 * `preview` ties the stages together: its stored count picks the page while frames are computed,
 * and frame n is later read from page n - 1. Left presses go to PreviewClick, and leaving the key
 * loop undoes the setup.
 */
#include "ui/preview_player.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/out_of_memory.h"
#include "base/settings.h"
#include "image/ems.h"
#include "image/image_store.h"
#include "mesh/kept_mesh.h"
#include "mesh/mesh_model.h"
#include "morph/frame_schedule.h"
#include "morph/frame_sequence.h"
#include "morph/preview_frames.h"
#include "platform/dos_heap.h"
#include "platform/graphics_library.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/terminal.h"
#include "platform/timer.h"
#include "platform/video_adapter.h"
#include "ui/fonts.h"
#include "ui/frames.h"
#include "ui/main_screen.h"
#include "ui/palette.h"
#include "ui/pointer.h"
#include "ui/preview_screen.h"
#include "ui/video_modes.h"

namespace {

// The editable meshes while the preview has scaled them.
KeptMesh kept[2];

// Must run before RescaleForPreview, which scales both meshes in place; RestoreMeshes is its
// counterpart at the end of the run.
void KeepMeshes() {
    KeepMesh(kept[0], meshSet.mesh1);
    KeepMesh(kept[1], meshSet.mesh2);
}

void RestoreMeshes() {
    TakeBackMesh(kept[0], meshSet.mesh1);
    TakeBackMesh(kept[1], meshSet.mesh2);
}

uint8_t* TakePreviewImage() {
    auto* block = static_cast<uint8_t*>(platform::FarAlloc(kPreviewBlockBytes));
    if (block == nullptr) OutOfMemory();
    // Pixels no triangle reaches stay black instead of showing what the heap held.
    std::memset(block, 0, kPreviewBlockBytes);
    return block;
}

// Goes through the addresses of the four pointers, so that the shared fields themselves become
// null and no freed block stays reachable through them.
void FreePreviewImages() {
    PreviewImages& p = previewImages;
    for (uint8_t** image : {&p.sourceLeft, &p.sourceRight, &p.warpLeft, &p.warpRight}) {
        platform::FarFree(*image);
        *image = nullptr;
    }
}

void WaitTicks(uint32_t ticks) {
    const uint32_t start = platform::TickCount();
    while (platform::TicksElapsed(start, platform::TickCount()) < ticks)
        platform::RestBetweenPolls();
}

// Leaves x and y untouched when no driver is present, so callers set them beforehand.
int ReadButtons(int& x, int& y) {
    static int buttons = 0;  // kept when no driver answers
    if (!platform::MouseDriverPresent()) return buttons;
    const platform::MouseStatus s = platform::MouseGetStatus();
    buttons = s.buttons;
    // The driver counts 640 columns across the 320-pixel screen, so only x is halved: a driver x
    // of 220 becomes 110, inside the step forward button (104..129).
    x = s.x / 2;
    y = s.y;
    return buttons;
}

void WaitWhileLeftHeld() {
    int x = 0, y = 0;
    while ((ReadButtons(x, y) & 1) != 0) {
    }
}

bool Inside(const PixelRect& r, int x, int y) {
    return r.x1 <= x && x <= r.x2 && r.y1 <= y && y <= r.y2;
}

void NotEnoughMemory(int frames, int fit) {
    const FrameParams& f = settings.frames;
    HidePointer();
    char line1[96];
    std::snprintf(line1, sizeof line1, "Not enough memory to preview frames %d to %d (%d frames)",
                  f.startFrame, f.endFrame, frames);
    const int w = TextWidth(line1);
    // The box follows the width of the first line, with 10 units to spare on each side of centre
    // 320: a text 200 wide gives 210..430.
    FillArea(310 - w / 2, 210, 330 + w / 2, 260, uiColors.face);
    DrawFrame(310 - w / 2, 210, 330 + w / 2, 260);
    DrawText(320 - w / 2, 220, line1);
    char line2[64];
    std::snprintf(line2, sizeof line2, "(Enough memory for %d frames)", fit);
    DrawText(330 - TextWidth(line2) / 2, 235, line2);
    // 0.3 seconds, so that the click that asked for the preview does not close the message.
    WaitTicks(6);
    ShowPointer();
    int16_t buttons = 0;
    // Any button closes the message. Without a driver this loop and the one below each end after a
    // single pass, so the message cannot hang the program.
    do {
        UpdatePointer();
        buttons = ReadMouse(buttons);
    } while (buttons == 0 && platform::MouseDriverPresent());
    DrawMainScreen();
    // The press that closed the message acts on nothing else.
    do {
        buttons = ReadMouse(buttons);
        UpdatePointer();
    } while (buttons != 0 && platform::MouseDriverPresent());
    pointer.buttons = buttons;
}

// Checks for a stop before showing anything, so after a stop previewFrame still names the frame on
// screen. The right button alone or a waiting key stops playback; the key is left unread for
// RunPreview to discard.
bool PlayFrame(int n) {
    int x = 0, y = 0;
    if (ReadButtons(x, y) == 2 || platform::KeyWaiting()) return false;
    preview.previewFrame = static_cast<int16_t>(n);
    ShowPreviewFrame(n);
    return true;
}

void Play() {
    platform::MouseHideCursor();
    ClearFrameCounter();
    const int n = preview.frames;
    const bool loop = preview.previewLoop != 0;
    const bool ping = preview.previewPing != 0;
    bool going = true;
    // The first pass starts at the current frame, not at 1. With 4 frames, starting at 2, loop and
    // ping together show 2 3 4, then 3 2 1, 2 3 4 and so on; ping alone ends after 3 2 1.
    for (int k = preview.previewFrame; going && k <= n; ++k) going = PlayFrame(k);
    if (loop && !ping) {
        while (going)
            for (int k = 1; going && k <= n; ++k) going = PlayFrame(k);
    } else if (!loop && ping) {
        for (int k = n - 1; going && k >= 1; --k) going = PlayFrame(k);
    } else if (loop && ping) {
        // The end frames are not shown twice.
        while (going) {
            for (int k = n - 1; going && k >= 1; --k) going = PlayFrame(k);
            for (int k = 2; going && k <= n; ++k) going = PlayFrame(k);
        }
    }
    DrawFrameCounter();
}

void Toggle(PreviewToggle which) {
    platform::MouseHideCursor();
    const PixelRect r = ToggleRect(which);
    // From one pixel higher: the pressed look's outline starts there.
    platform::GfxSetColor(kPreviewFace);
    platform::GfxRectangle(true, r.x1, r.y1 - 1, r.x2, r.y2);
    int16_t& state = which == ToggleLoop ? preview.previewLoop : preview.previewPing;
    // The state changes before DrawToggle, which reads it to choose the pressed or raised look.
    state = static_cast<int16_t>(state != 0 ? 0 : 1);
    DrawToggle(which);
    // Without this wait RunPreview's polling would see the same press again and flip the toggle
    // back.
    WaitWhileLeftHeld();
}

}  // namespace

// The fraction is dropped: speed 2 gives 3 x 0.03125 x 18.206482 = 1.7, so 1 tick; speed 0 gives
// 0.57, so no wait at all; speed 99 gives 56 ticks.
int PreviewDelayTicks(int speed) {
    return static_cast<int>((speed + 1) * 0.03125 * platform::kTicksPerSecond);
}

void RescaleForPreview() {
    const int w = settings.workWidth;
    const int h = settings.workHeight;
    HidePointer();
    DrawShadowedBox(150, 140, 489, 194);
    DrawText(158, 148, "Rescaling images...");
    ScaleMeshForPreview(meshSet.mesh1, w, h);
    ScaleMeshForPreview(meshSet.mesh2, w, h);
    FillPreviewRowStart();
    FillPreviewSource(previewImages.sourceLeft, SlotLeft, w, h);
    FillPreviewSource(previewImages.sourceRight, SlotRight, w, h);
    // Empties the inside of the box but leaves its frame, ready for the captions of
    // ComputePreviewFrames.
    FillArea(151, 141, 486, 193, uiColors.face);
}

// Takes its inputs from shared state: currentFrame sets the blend weights and preview.stored the
// page, so both must be right before the call.
void StorePreviewFrame() {
    const FadePercent weights = FadeWeights(currentFrame, settings.frames.totalFrames);
    static uint8_t unmapped[kPreviewBytes];
    const uint8_t* page = MapScratchPage(preview.stored);
    if (page == nullptr) platform::TextPrintf("EmsMap:  %s\n", EmsErrorText(emsError));
    // Counts even when the page could not be mapped, so later frames still land on the page
    // ShowPreviewFrame expects.
    ++preview.stored;
    // The read window is the page itself; without it the frame goes nowhere.
    uint8_t* out = page != nullptr ? const_cast<uint8_t*>(page) : unmapped;
    BlendPreviewFrame(out, weights.a, weights.b, settings.warpMode != 0);
}

void ComputePreviewFrames() {
    const FrameParams& f = settings.frames;
    const bool warpOnly = settings.warpMode != 0;
    // k counts from 0 while the settings count from 1: frames 5 to 8 run k = 4..7, and the caption
    // for k = 4 reads "frame 1 of 4".
    for (int k = f.startFrame - 1; k <= f.endFrame - 1; ++k) {
        currentFrame = static_cast<int16_t>(k);
        BuildPreviewFrameMesh(WarpFraction(currentFrame, f.totalFrames));
        char caption[64];
        std::snprintf(caption, sizeof caption, "%s frame %d of %d",
                      warpOnly ? "Warping" : "Morphing", k - f.startFrame + 2,
                      f.endFrame - f.startFrame + 1);
        DrawText(158, 148, caption);
        // The time starts after the mesh is built, so it covers the warp and the store but not
        // BuildPreviewFrameMesh.
        const uint32_t ticks = platform::TickCount();
        WarpPreviewFrame(warpOnly);
        StorePreviewFrame();
        // Clearing before the time is written lets it stay up beneath the next frame's caption.
        FillArea(151, 141, 486, 193, uiColors.face);
        char done[64];
        std::snprintf(
            done, sizeof done, "Last frame: %.1f Seconds",
            platform::TicksElapsed(ticks, platform::TickCount()) * platform::kSecondsPerTick);
        DrawText(163, 166, done);
    }
}

void ShowPreviewFrame(int n) {
    const uint8_t* page = MapScratchPage(n - 1);
    if (page != nullptr) {
        // Offset 16080 is row 50, column 80 (50 x 320 + 80), which centres the 160 x 100 picture
        // on the 320 x 200 screen.
        uint8_t* screen = platform::VideoWindow();
        for (int r = 0; r < kPreviewHeight; ++r)
            std::memcpy(screen + 16080 + 320 * r, page + kPreviewWidth * r, kPreviewWidth);
    }
    // The delay also runs when the page could not be mapped; the previous picture then stays.
    WaitTicks(static_cast<uint32_t>(PreviewDelayTicks(preview.previewSpeed)));
}

void PreviewClick(int x, int y) {
    if (Inside(ToggleRect(ToggleLoop), x, y)) {
        Toggle(ToggleLoop);
        return;
    }
    if (Inside(ToggleRect(TogglePing), x, y)) {
        Toggle(TogglePing);
        return;
    }
    // With one frame only the toggles respond. Play depends on this: loop and ping over a single
    // frame would never reach PlayFrame, so nothing could stop it.
    if (settings.frames.endFrame == settings.frames.startFrame) return;
    const int n = preview.frames;
    if (Inside(PlayButtonRect(4), x, y)) {
        if (preview.previewFrame < n) {
            ++preview.previewFrame;
            ShowPreviewFrame(preview.previewFrame);
        }
        DrawFrameCounter();
        // Holds until release, so one press moves one frame.
        WaitWhileLeftHeld();
    } else if (Inside(PlayButtonRect(0), x, y)) {
        if (preview.previewFrame > 1) {
            --preview.previewFrame;
            ShowPreviewFrame(preview.previewFrame);
        }
        DrawFrameCounter();
        WaitWhileLeftHeld();
    } else if (Inside(PlayButtonRect(1), x, y)) {
        preview.previewFrame = 1;
        ShowPreviewFrame(1);
        DrawFrameCounter();
    } else if (Inside(PlayButtonRect(3), x, y)) {
        preview.previewFrame = static_cast<int16_t>(n);
        ShowPreviewFrame(n);
        DrawFrameCounter();
        WaitWhileLeftHeld();
    } else if (Inside(PlayButtonRect(2), x, y)) {
        Play();
    }
}

void RunPreview() {
    const FrameParams& f = settings.frames;
    const int frames = f.endFrame - f.startFrame + 1;
    const int fit = ScratchPages();
    // Each frame needs a scratch page of its own. Testing this before the meshes or image blocks
    // are touched means the early return has nothing to undo.
    if (frames > fit) {
        NotEnoughMemory(frames, fit);
        return;
    }
    KeepMeshes();
    PreviewImages& images = previewImages;
    images.sourceLeft = TakePreviewImage();
    images.sourceRight = TakePreviewImage();
    images.warpLeft = TakePreviewImage();
    images.warpRight = TakePreviewImage();
    RescaleForPreview();
    ComputePreviewFrames();

    // Back to 0 for the next run's page numbering. The frame number and count must be set before
    // DrawPreviewScreen, which writes them in the counter.
    preview.stored = 0;
    preview.previewFrame = 1;
    preview.frames = static_cast<int16_t>(frames);
    const uint8_t face = uiColors.face;
    uiColors.face = kPreviewFace;
    uiColors.dark = kPreviewDark;
    uiColors.light = kPreviewLight;

    // If the mode cannot be set, the loop is skipped but the restoring steps below still run.
    if (DrawPreviewScreen()) {
        ShowPreviewFrame(1);
        platform::MouseShowCursor();
        for (;;) {
            int x = 0, y = 0;
            if (ReadButtons(x, y) == 1) {
                PreviewClick(x, y);
                platform::MouseShowCursor();
                // Discards the key that stopped playback, so that Esc pressed during play ends
                // only the playback and not the preview.
                if (platform::KeyWaiting()) platform::ReadKey();
            }
            if (!platform::KeyWaiting()) continue;
            const int key = platform::ReadKey();
            if (key == platform::kKeyEsc) break;
            if (key == '+' && preview.previewSpeed < 99) {
                ++preview.previewSpeed;
                ShowSpeedValue();
            } else if (key == '-' && preview.previewSpeed > 0) {
                --preview.previewSpeed;
                ShowSpeedValue();
            }
        }
        platform::MouseHideCursor();
    }

    RegisterFonts();
    uiColors.face = face;
    FreePreviewImages();
    RestoreMeshes();
    // The mode comes back before StartMouse, which in the 256-colour modes takes the mouse range
    // from the current screen size, and before the main screen is drawn.
    SetVideoMode(settings.modeWord);
    if (settings.mode256 != 0) settings.bankGranularity = ReadModeInfo() * 1024;
    StartMouse();
    DrawMainScreen();
}
