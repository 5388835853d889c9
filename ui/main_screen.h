// The main screen (both images, the command buttons, the frame panel) and the zoom screen.
#pragma once

#include "ui/buttons.h"

extern ButtonGroup mainButtons;       // index = command number
extern ButtonGroup zoomLeftButtons;   // LeftOnly: UnZoom, Zoom Right, Show Spline
extern ButtonGroup zoomRightButtons;  // RightOnly: UnZoom, Zoom Left, Show Spline
extern ButtonGroup optionsButtons;    // Output directory..., Okay, Cancel

// The commands of mainButtons, by index.
enum MainButton : int {
    kButtonPreview,
    kButtonLoad,
    kButtonSave,
    kButtonKivo,
    kButtonQuit,
    kButtonZoom1,
    kButtonZoom2,
    kButtonCopyLeftToRight,
    kButtonCopyRightToLeft,
    kButtonSwap,
    kButtonOptions,
    kButtonWarpOrMorph,
    kButtonNew,
    kButtonShowSpline,
    kButtonRedraw,
    kButtonMeshColor,
    kButtonOops,
    kMainButtons
};
// The commands of both zoomed views' groups, by index.
enum ZoomButton : int { kZoomButtonUnzoom, kZoomButtonOtherSide, kZoomButtonShowSpline };

struct FramePanelRow {
    const char* caption;
    int y;  // caption at (249, y), value box at (370, y)
    int valueX, valueY;
    int clickX1, clickY1, clickX2, clickY2;
    int refillX1, refillY1, refillX2, refillY2;
};

constexpr int kFramePanelRows = 5;
// Rows for totalFrames, startFrame, endFrame, fadeMidpoint, warpMidpoint.
extern const FramePanelRow kFramePanel[kFramePanelRows];
// The value of a frame-panel row from settings.frames.
int FramePanelValue(int row);
// Shows a changed value: refills the value area with face and writes the value.
void ShowFramePanelValue(int row);

// Fills the four groups; main button 11 reads "Warp" or "Morph" after warpMode.
void FillButtonGroups();
void DrawMainScreen();
// The screen under a popup that closes with a new main screen in the 16-colour mode: kept in
// the 256-colour modes, then put back, or the main screen drawn afresh.
void KeepUnderPopup(int x1, int y1, int x2, int y2);
void PutBackUnderPopup(int x1, int y1, int x2, int y2);
// side 1: the left image alone (LeftOnly), 2: the right one (RightOnly).
void ZoomTo(int side);
