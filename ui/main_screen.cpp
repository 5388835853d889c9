/*
 * Lays out and paints the main and zoomed screens in 640 x 480 layout units, with their buttons,
 * frame panel, images and meshes. FillButtonGroups must run before the screens are drawn, since
 * they take their buttons from the groups it fills. The drawing routines read the mode, image size
 * and zoomState from settings and lay each mesh over its image. A popup calls KeepUnderPopup
 * before it draws and PutBackUnderPopup when it closes.
 */
#include "ui/main_screen.h"

#include <cstdio>

#include "base/frame_rows.h"
#include "base/settings.h"
#include "platform/graphics_library.h"
#include "platform/svga_kit.h"
#include "ui/fonts.h"
#include "ui/frames.h"
#include "ui/image_panels.h"
#include "ui/mesh_overlay.h"
#include "ui/palette.h"
#include "ui/pointer.h"
#include "ui/screen_area.h"
#include "ui/video_modes.h"

ButtonGroup mainButtons;
ButtonGroup zoomLeftButtons;
ButtonGroup zoomRightButtons;
ButtonGroup optionsButtons;

const FramePanelRow kFramePanel[kFramePanelRows] = {
    {"Total frames", 350, 372, 352, 370, 350, 425, 368, 371, 351, 423, 366},
    {"Start frame", 375, 372, 377, 370, 375, 425, 393, 371, 376, 423, 391},
    {"End frame", 400, 372, 402, 370, 400, 425, 418, 371, 401, 423, 416},
    {"50% Fade", 427, 372, 429, 370, 427, 425, 445, 371, 428, 423, 444},
    {"50% Warp", 452, 372, 454, 370, 452, 425, 470, 371, 453, 423, 469},
};

namespace {

struct ButtonPlace {
    const char* label;
    int16_t x, y;
};

// Starts from an empty group, so entries of an earlier, longer fill do not linger.
void Fill(ButtonGroup& group, const ButtonPlace* places, int count) {
    group = ButtonGroup{};
    group.count = static_cast<uint8_t>(count);
    for (int i = 0; i < count; ++i) {
        group.label[i] = places[i].label;
        group.x[i] = places[i].x;
        group.y[i] = places[i].y;
    }
}

// x2 and y2 matter only in the 16-colour mode; the other branch fills the whole screen.
void ClearToFace(int x2, int y2) {
    if (settings.mode256)
        platform::SvgaFillScreen(uiColors.face);
    else
        FillArea(1, 1, x2, y2, uiColors.face);
}

}  // namespace

int FramePanelValue(int row) {
    const FrameParams& f = settings.frames;
    switch (row) {
        case RowTotal:
            return f.totalFrames;
        case RowStart:
            return f.startFrame;
        case RowEnd:
            return f.endFrame;
        case RowFade:
            return f.fadeMidpoint;
        default:
            return f.warpMidpoint;
    }
}

void ShowFramePanelValue(int row) {
    const FramePanelRow& r = kFramePanel[row];
    // The old digits must be cleared first, or a shorter number would leave part of a longer one
    // showing, as 5 written over 120 would.
    FillArea(r.refillX1, r.refillY1, r.refillX2, r.refillY2, uiColors.face);
    char text[16];
    std::snprintf(text, sizeof text, "%d", FramePanelValue(row));
    DrawText(r.valueX, r.valueY, text);
}

// Must run again after warpMode changes, as the label of button 11 is chosen here. The entries
// have to stand in MainButton order, which the assertion cannot check: it compares only the
// counts.
void FillButtonGroups() {
    const ButtonPlace main[] = {
        {"Preview", 150, 375},   {"Load", 13, 350},
        {"Save", 90, 350},       {"Kivo!", 13, 375},
        {"Quit", 90, 375},       {"Zoom 1", 13, 400},
        {"Zoom 2", 13, 425},     {"Copy 1->2", 108, 400},
        {"Copy 2->1", 108, 425}, {"Swap 1&2", 108, 450},
        {"Options", 450, 345},   {settings.warpMode == 0 ? "Warp" : "Morph", 450, 370},
        {"New", 150, 350},       {"Show Spline", 450, 395},
        {"Redraw", 550, 345},    {"Mesh Color", 450, 420},
        {"Oops!", 13, 450},
    };
    static_assert(sizeof main / sizeof main[0] == kMainButtons, "one place per command");
    Fill(mainButtons, main, kMainButtons);
    const ButtonPlace left[] = {
        {"UnZoom", 13, 440}, {"Zoom Right", 115, 440}, {"Show Spline", 245, 440}};
    Fill(zoomLeftButtons, left, 3);
    const ButtonPlace right[] = {
        {"UnZoom", 13, 440}, {"Zoom Left", 115, 440}, {"Show Spline", 245, 440}};
    Fill(zoomRightButtons, right, 3);
    const ButtonPlace options[] = {
        {"Output directory...", 150, 320}, {"Okay", 360, 350}, {"Cancel", 432, 350}};
    Fill(optionsButtons, options, 3);
}

void DrawMainScreen() {
    ForgetPointerImage();
    SetLayoutWindow();
    LoadPalette();
    ClearToFace(640, 480);
    DrawFrame(0, 0, 640, 480);
    FillArea(10, 10, 310, 310, 0);
    FillArea(330, 10, 630, 310, 0);
    DrawFrame(9, 9, 312, 312);
    DrawFrame(329, 9, 632, 312);
    DrawFrame(321, 0, 640, 322);
    DrawFrame(0, 0, 319, 322);
    DrawText(10, 325, "Mesh");
    DrawButtonGroup(mainButtons);
    for (const FramePanelRow& r : kFramePanel) DrawText(249, r.y, r.caption);
    for (int i = 0; i < kFramePanelRows; ++i) {
        // Five blanks make an empty button that serves as the value box; the value is written over
        // it, so it has to come second.
        DrawButton(370, kFramePanel[i].y, "     ", 0);
        char text[16];
        std::snprintf(text, sizeof text, "%d", FramePanelValue(i));
        DrawText(kFramePanel[i].valueX, kFramePanel[i].valueY, text);
    }
    DrawFrame(245, 345, 440, 422);
    int W = settings.workWidth, H = settings.workHeight;
    // Images before meshes: the overlay complements what is on the screen, so a picture drawn
    // after it would wipe it out.
    DrawLeftImage(W, H, settings.colorCount, settings.screenWidth, settings.zoomState);
    DrawRightImage(W, H, settings.colorCount, settings.screenWidth, settings.zoomState);
    DrawLeftMesh();
    DrawRightMesh();
}

// Nothing is kept in the 16-colour mode, so PutBackUnderPopup has to repaint there. Give both
// calls the same rectangle.
void KeepUnderPopup(int x1, int y1, int x2, int y2) {
    if (settings.mode256) SaveScreenArea(x1, y1, x2, y2);
}

void PutBackUnderPopup(int x1, int y1, int x2, int y2) {
    if (settings.mode256)
        RestoreScreenArea(x1, y1, x2, y2);
    else
        DrawMainScreen();
}

void ZoomTo(int side) {
    HidePointer();
    // Must change before the drawing below, which is passed this state to choose the zoomed
    // layout.
    settings.zoomState = side == 1 ? LeftOnly : RightOnly;
    ClearToFace(639, 479);
    DrawFrame(0, 0, 640, 480);
    platform::GfxSetColor(0);
    platform::GfxRectangle(false, 10, 10, 630, 430);
    DrawButtonGroup(side == 1 ? zoomLeftButtons : zoomRightButtons);
    int W = settings.workWidth, H = settings.workHeight;
    if (side == 1) {
        DrawLeftImage(W, H, settings.colorCount, settings.screenWidth, settings.zoomState);
        DrawLeftMesh();
    } else {
        DrawRightImage(W, H, settings.colorCount, settings.screenWidth, settings.zoomState);
        DrawRightMesh();
    }
    ShowPointer();
}
