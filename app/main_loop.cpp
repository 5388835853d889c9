#include "app/main_loop.h"

#include "app/edit_commands.h"
#include "app/fold_warning.h"
#include "app/frame_values.h"
#include "app/kivo.h"
#include "app/main_keys.h"
#include "app/mesh_commands.h"
#include "app/picture_drop.h"
#include "base/settings.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/quit_request.h"
#include "platform/timer.h"
#include "ui/buttons.h"
#include "ui/fonts.h"
#include "ui/image_panels.h"
#include "ui/main_screen.h"
#include "ui/margin_insertion.h"
#include "ui/mesh_dialogs.h"
#include "ui/mesh_overlay.h"
#include "ui/options_dialog.h"
#include "ui/palette.h"
#include "ui/point_drag.h"
#include "ui/pointer.h"
#include "ui/preview_player.h"
#include "ui/spline_display.h"
#include "ui/warp_display.h"

namespace {

// A held button repeats a frame-panel change as a keyboard repeats a key: the first step at
// once, the next after trunc(0.5 x 18.206482) ticks held, then one every trunc(0.15 x 18.206482).
constexpr uint32_t kRepeatDelayTicks = 9;
constexpr uint32_t kRepeatTicks = 2;

// One step of a row's value, shown; false when it stopped at a limit (nothing drawn).
bool StepAndShow(int row, int step) {
    FrameStep change = StepFrameValue(settings.frames, row, step);
    if (!change.changed) return false;
    HidePointer();
    if (change.showEnd) ShowFramePanelValue(RowEnd);
    if (change.showStart) ShowFramePanelValue(RowStart);
    ShowFramePanelValue(row);
    ShowPointer();
    return true;
}

void ChangeFrameValue() {
    int step = pointer.buttons == 1 ? -1 : pointer.buttons == 2 ? 1 : 0;
    if (step == 0) return;
    for (int row = 0; row < kFramePanelRows; ++row) {
        const FramePanelRow& r = kFramePanel[row];
        if (!PointerIn(r.clickX1, r.clickY1, r.clickX2, r.clickY2)) continue;
        const int16_t held = pointer.buttons;
        if (!StepAndShow(row, step)) return;
        uint32_t since = platform::TickCount();
        uint32_t wait = kRepeatDelayTicks;
        bool going = true;
        // The press lasts while the same button stays down on the row; at a limit it only
        // waits for the release.
        for (;;) {
            pointer.buttons = ReadMouse(pointer.buttons);
            UpdatePointer();
            if (pointer.buttons != held || !PointerIn(r.clickX1, r.clickY1, r.clickX2, r.clickY2))
                return;
            if (!going || platform::TicksElapsed(since, platform::TickCount()) < wait) continue;
            going = StepAndShow(row, step);
            since = platform::TickCount();
            wait = kRepeatTicks;
        }
    }
}

void ZoomedClick() {
    const ButtonGroup& group = settings.zoomState == LeftOnly ? zoomLeftButtons : zoomRightButtons;
    switch (ClickButtonGroup(group)) {
        case kZoomButtonUnzoom:
            settings.zoomState = Both;
            DrawMainScreen();
            break;
        case kZoomButtonOtherSide:
            ZoomTo(settings.zoomState == LeftOnly ? 2 : 1);
            break;
        case kZoomButtonShowSpline:
            ShowSpline();
            break;
        default:
            break;
    }
}

void NextMeshColour() {
    settings.meshColor = static_cast<int16_t>(settings.meshColor >= 4 ? 0 : settings.meshColor + 1);
    LoadPalette();
}

void Redraw() {
    HidePointer();
    RedrawPanels();
    ShowPointer();
}

}  // namespace

void RedrawPanels() {
    int W = settings.workWidth, H = settings.workHeight;
    int colours = settings.colorCount, width = settings.screenWidth, zoom = settings.zoomState;
    if (settings.zoomState != RightOnly) DrawLeftImage(W, H, colours, width, zoom);
    if (settings.zoomState != LeftOnly) DrawRightImage(W, H, colours, width, zoom);
    if (settings.zoomState != RightOnly) DrawLeftMesh();
    if (settings.zoomState != LeftOnly) DrawRightMesh();
}

void HandleCommandClick() {
    if (settings.zoomState != Both) {
        ZoomedClick();
        return;
    }
    switch (ClickButtonGroup(mainButtons)) {
        case kButtonPreview:
            if (GoOnDespiteFolds()) RunPreview();
            break;
        case kButtonLoad:
            LoadMeshDialog();
            break;
        case kButtonSave:
            SaveMeshCommand();
            break;
        case kButtonKivo:
            if (GoOnDespiteFolds()) Kivo();
            break;
        case kButtonQuit:
            QuitPrompt();
            break;
        case kButtonZoom1:
            ZoomTo(1);
            break;
        case kButtonZoom2:
            ZoomTo(2);
            break;
        case kButtonCopyLeftToRight:
            CopyLeftToRight();
            break;
        case kButtonCopyRightToLeft:
            CopyRightToLeft();
            break;
        case kButtonSwap:
            SwapBothMeshes();
            break;
        case kButtonOptions:
            OptionsDialog();
            break;
        case kButtonWarpOrMorph:
            FillButtonGroups();
            ToggleWarpMode();
            break;
        case kButtonNew:
            NewMeshPrompt();
            break;
        case kButtonShowSpline:
            ShowSpline();
            break;
        case kButtonRedraw:
            Redraw();
            break;
        case kButtonMeshColor:
            NextMeshColour();
            break;
        case kButtonOops:
            OopsPrompt();
            break;
        default:
            // No button: the press is the frame panel's, if it is over a row.
            ChangeFrameValue();
            return;
    }
    // The button's click is over (released, or read before a dialog, a prompt, a run or another
    // screen): neither the frame panel under the pointer nor a margin may take it again.
    pointer.buttons = 0;
}

void RunMainLoop() {
    for (;;) {
        // The window's close button asks as the "Quit" button does.
        if (platform::TakeQuitRequest()) QuitPrompt();
        pointer.buttons = ReadMouse(pointer.buttons);
        UpdatePointer();
        // A drop comes with the pointer, before the keys typed after it.
        if (platform::FileDrop drop; platform::TakeDrop(drop)) HandleDrop(drop);
        if (pointer.buttons == 1 || pointer.buttons == 2) {
            DragPoint();
            HandleCommandClick();
        }
        if (pointer.buttons == 3) Redraw();
        if (pointer.buttons == 2) InsertLineAtMargin();
        if (platform::KeyWaiting())
            if (const int code = platform::TakeKey(IsMainKey)) HandleMainKey(code);
        HandleMainWheel(platform::MouseTakeWheel());
        RefreshMorphView();
    }
}
