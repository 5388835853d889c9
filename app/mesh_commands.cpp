/*
 * Runs the commands that change whole meshes: copy, swap, start anew and take back the last line.
 * Each records the edit before it touches meshSet, so that undo has the former state. Drawing an
 * overlay a second time erases it, so a command that keeps the picture draws the old mesh once
 * more, changes it, then draws the new one.
 */
#include "app/mesh_commands.h"

#include "app/main_loop.h"
#include "base/settings.h"
#include "mesh/edit_history.h"
#include "mesh/line_insertion.h"
#include "mesh/mesh_model.h"
#include "mesh/placed_points.h"
#include "platform/keyboard.h"
#include "ui/fonts.h"
#include "ui/image_panels.h"
#include "ui/main_screen.h"
#include "ui/mesh_overlay.h"
#include "ui/pointer.h"
#include "ui/prompts.h"
#include "ui/warp_display.h"

namespace {

bool WarpShown() {
    return settings.warpMode == 1 && settings.warpEffects == 1;
}

void DrawRightPanelImage() {
    DrawRightImage(settings.workWidth, settings.workHeight, settings.colorCount,
                   settings.screenWidth, settings.zoomState);
}

// The right mesh has changed under an erased overlay: the warped view follows it, the overlay
// comes back, and the command waits for the click to end.
void FinishRightMesh() {
    if (WarpShown()) {
        WarpDisplayImage();
        DrawRightPanelImage();
    }
    DrawRightMesh();
    ShowPointer();
    WaitForRelease();
}

}  // namespace

void CopyLeftToRight() {
    HidePointer();
    // Erases the overlay while mesh2 still has the points that are on the screen; after the copy
    // the old lines could no longer be removed this way.
    DrawRightMesh();
    RecordMeshEdit();
    CopyMesh(meshSet.mesh2, meshSet.mesh1);
    FinishRightMesh();
}

void CopyRightToLeft() {
    HidePointer();
    DrawLeftMesh();
    RecordMeshEdit();
    CopyMesh(meshSet.mesh1, meshSet.mesh2);
    DrawLeftMesh();
    if (WarpShown()) {
        // The right mesh is unchanged, but its panel needs the new warped picture: the overlay is
        // erased, the image drawn, the overlay put back.
        WarpDisplayImage();
        DrawRightMesh();
        DrawRightPanelImage();
        DrawRightMesh();
    }
    ShowPointer();
    WaitForRelease();
}

void SwapBothMeshes() {
    HidePointer();
    DrawLeftMesh();
    DrawRightMesh();
    RecordMeshEdit();
    SwapMeshes();
    DrawLeftMesh();
    FinishRightMesh();
}

void NewMeshPrompt() {
    // A key typed before the prompt is shown must not answer it.
    platform::FlushKeys();
    bool yes = AskYesNo({85, 150, 530, 178}, {85, 150, 525, 173},
                        "Do you want to start with a new mesh? (Y/N)", 305);
    if (yes) {
        // Recorded first, before the clearing and the reset below remove what undo needs.
        RecordMeshEdit();
        ClearHistory();
        ResetMeshes();
        ClearPlacedPoints();
        if (WarpShown()) WarpDisplayImage();
    }
    HidePointer();
    // Runs after a No as well, since the box lay over the panels.
    if (settings.mode256)
        RedrawPanels();
    else
        DrawMainScreen();
    ShowPointer();
}

void OopsPrompt() {
    platform::FlushKeys();
    // Below 0 the history holds no inserted line, so there is nothing to ask about.
    if (meshSet.history.top < 0) return;
    const char* text = "Do you really want to delete the last line inserted? (Y/N)";
    int w = TextWidth(text);
    bool yes = AskYesNo({310 - w / 2, 150, 335 + w / 2, 178}, {310 - w / 2, 150, 330 + w / 2, 173},
                        text, 320);
    HidePointer();
    // With mode256 set, only the overlays are erased and redrawn around the removal, and a No
    // draws nothing here. Otherwise the whole main screen is drawn after either answer.
    if (settings.mode256) {
        if (yes) {
            DrawLeftMesh();
            DrawRightMesh();
            RecordMeshEdit();
            RemoveLastLine();
            DrawLeftMesh();
            DrawRightMesh();
        }
    } else {
        if (yes) {
            RecordMeshEdit();
            RemoveLastLine();
        }
        DrawMainScreen();
    }
    ShowPointer();
}
