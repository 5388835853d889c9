#include "ui/options_dialog.h"

#include <cstdint>

#include "base/settings.h"
#include "image/colour_reduction.h"
#include "ui/buttons.h"
#include "ui/directory_chooser.h"
#include "ui/fonts.h"
#include "ui/frames.h"
#include "ui/image_panels.h"
#include "ui/main_screen.h"
#include "ui/mesh_overlay.h"
#include "ui/output_settings.h"
#include "ui/palette.h"
#include "ui/pointer.h"
#include "ui/screen_area.h"
#include "ui/warp_display.h"

CheckboxGroup optionsBoxes;

namespace {

constexpr int kBoxes = 8;

struct OptionBox {
    const char* label;
    int16_t Settings::*field;
};

const OptionBox kOptionBoxes[kBoxes] = {
    {"Compress TGA files (RLE)", &Settings::rleCompress},
    {"Resample images when morphing", &Settings::resample},
    {"Display images in color", &Settings::colorDisplay},
    {"Convert TGA files to a FLI animation", &Settings::makeFli},
    {"Text display while morphing", &Settings::textDisplay},
    {"Display effects when warping", &Settings::warpEffects},
    {"Spline mesh when morphing", &Settings::splineMorph},
    {"Display full spline mesh", &Settings::fullSplineDisplay},
};

void FillOptionBoxes() {
    optionsBoxes = CheckboxGroup{};
    optionsBoxes.count = kBoxes;
    for (int i = 0; i < kBoxes; ++i) {
        optionsBoxes.state[i] = settings.*kOptionBoxes[i].field ? 1 : 0;
        optionsBoxes.x[i] = 150;
        optionsBoxes.y[i] = static_cast<int16_t>(130 + 20 * i);
        optionsBoxes.label[i] = kOptionBoxes[i].label;
    }
}

// The screen under the dialog comes back: from the scratch area in the 256-colour modes, as a
// whole new main screen in the 16-colour mode.
void CloseDialog() {
    HidePointer();
    PutBackUnderPopup(140, 120, 525, 390);
    ShowPointer();
}

void WaitForLeftRelease() {
    int16_t buttons = 1;
    while (buttons == 1) {
        UpdatePointer();
        buttons = ReadMouse(0);
    }
}

void DrawMessageBox(int y2, const char* text) {
    DrawShadowedBox(150, 140, 490, y2);
    DrawText(160, 150, text);
}

// Left alone, the right panel of warp mode would keep showing the old setting, and the next
// drag would re-warp only its own cells into it.
void RefreshWarpedView() {
    if (settings.colorCount != 256 || settings.warpMode == 0) return;
    HidePointer();
    WarpDisplayImage();
    DrawRightMesh();
    DrawRightImage(settings.workWidth, settings.workHeight, settings.colorCount,
                   settings.screenWidth, settings.zoomState);
    DrawRightMesh();
    ShowPointer();
}

}  // namespace

// A changed colour setting or picture: new tables and display copies, the warped view again in
// warp mode, and the main screen with the palette of the new setting. The 16-colour mode keeps
// no display copies, so there is nothing to map.
void ApplyColourDisplay() {
    HidePointer();
    if (settings.colorCount == 256) {
        if (settings.colorDisplay) {
            DrawMessageBox(200, "Making histogram...");
            BuildColourTables();
            DrawText(160, 168, "Mapping colors...");
        } else {
            DrawMessageBox(180, "Mapping colors...");
        }
        MapDisplayCopies();
        WarpDisplayImage();
    }
    DrawMainScreen();
}

void DrawOptionsDialog() {
    HidePointer();
    DrawShadowedBox(140, 120, 515, 380);
    DrawCheckboxGroup(optionsBoxes);
    DrawPrefixField();
    DrawButtonGroup(optionsButtons);
    ShowPointer();
}

void OptionsDialog() {
    FillOptionBoxes();
    const int16_t oldColour = settings.colorDisplay;
    const int16_t oldEffects = settings.warpEffects;
    HidePointer();
    KeepUnderPopup(140, 120, 525, 390);
    DrawOptionsDialog();

    int result = -1;
    while (result != 1 && result != 2) {
        ShowPointer();
        pointer.buttons = ReadMouse(pointer.buttons);
        UpdatePointer();
        if (pointer.buttons != 1) continue;
        result = ClickButtonGroup(optionsButtons);
        if (result == 0) {
            ChooseDirectory();
            DrawOptionsDialog();
        } else if (result < 0 && PointerInPrefixField()) {
            // The entry starts once the click is over, so that it acts once.
            WaitForLeftRelease();
            EnterTgaPrefix();
            DrawOptionsDialog();
        } else if (result < 0) {
            ClickCheckboxGroup(optionsBoxes, pointer.buttons);
        }
    }
    if (result == 2) {
        CloseDialog();
        return;
    }
    for (int i = 0; i < kBoxes; ++i) settings.*kOptionBoxes[i].field = optionsBoxes.state[i];
    if (settings.colorDisplay != oldColour) {
        ApplyColourDisplay();
        return;
    }
    CloseDialog();
    if (settings.warpEffects != oldEffects) RefreshWarpedView();
}
