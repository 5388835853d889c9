/*
 * Replaces both meshes with a pair built from the faces in the pictures, either from the main
 * screen or for a run without it. Both ways in ask FaceMeshesFromStore first and touch meshSet
 * only when the answer is Made, so a failure leaves the meshes as they were. The interactive way
 * answers with message boxes and redraws, the other prints its lines and ends the program on
 * failure.
 */
#include "app/face_command.h"

#include "app/main_loop.h"
#include "base/exit_codes.h"
#include "base/program_end.h"
#include "base/settings.h"
#include "match/face_meshes.h"
#include "mesh/edit_history.h"
#include "mesh/mesh_model.h"
#include "mesh/placed_points.h"
#include "platform/terminal.h"
#include "ui/edit_marks.h"
#include "ui/main_screen.h"
#include "ui/message_box.h"
#include "ui/pointer.h"
#include "ui/warp_display.h"

namespace {

// Lines drawn by hand belong to the meshes that are replaced: "Oops!" has none to take back.
void PutInPlace(const FaceMeshes& made) {
    meshSet.mesh1 = made.mesh1;
    meshSet.mesh2 = made.mesh2;
    ClearHistory();
    ClearPlacedPoints();
}

std::string Text(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

}  // namespace

void FaceCommand() {
    const FaceMeshes made = FaceMeshesFromStore();
    if (made.answer != FaceMeshAnswer::Made) {
        ShowMessageBox(Text(made.lines));
        return;
    }
    HidePointer();
    // Must come before PutInPlace, while meshSet still holds the meshes that undo brings back.
    RecordMeshEdit();
    PutInPlace(made);
    // Row and column of the point selected before name another point of the new meshes.
    editMarks.side = 0;
    // The warped picture is computed from the meshes, so it is made again before the panels are
    // drawn.
    if (settings.warpMode == 1 && settings.warpEffects == 1) WarpDisplayImage();
    if (settings.mode256)
        RedrawPanels();
    else
        DrawMainScreen();
    ShowPointer();
    if (!made.lines.empty()) ShowMessageBox(Text(made.lines));
}

void FaceMeshesAtOnce() {
    const FaceMeshes made = FaceMeshesFromStore();
    for (const std::string& line : made.lines) platform::TextPrintf("%s\n", line.c_str());
    switch (made.answer) {
        case FaceMeshAnswer::Made:
            PutInPlace(made);
            return;
        case FaceMeshAnswer::Unavailable:
            EndProgram(kExitFacesUnavailable);
        case FaceMeshAnswer::NoFace:
        case FaceMeshAnswer::NotFitted:
            EndProgram(kExitNoFace);
    }
}
