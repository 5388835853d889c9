/*
 * Carries out the editing commands of the main screen: undo and redo, handles, nudges, and a view
 * that shows one rendered morph frame in the right panel. The view is a single MorphView behind
 * View(); MakeView renders its frame, records the meshes and settings used, and points
 * rightPanelPicture at the pixels. RefreshMorphView compares that record with the present state
 * and renders again only after a difference, while RenewMorphView does so whenever the view is on.
 */
#include "app/edit_commands.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "base/settings.h"
#include "mesh/edit_history.h"
#include "mesh/mesh_model.h"
#include "morph/morph_view.h"
#include "ui/edit_marks.h"
#include "ui/image_panels.h"
#include "ui/mesh_overlay.h"
#include "ui/point_drag.h"
#include "ui/pointer.h"
#include "ui/warp_display.h"

namespace {

// What the morph view shows and what it was made from, so that a change of any of it makes it
// again.
struct MorphView {
    bool on = false;
    int16_t frame = 0;  // counted from 0, as the run counts
    std::vector<uint8_t> picture;
    Mesh mesh1, mesh2;
    Settings made;
};

MorphView& View() {
    static MorphView view;
    return view;
}

bool SameSource(const MorphView& v) {
    const Settings& s = settings;
    const Settings& m = v.made;
    const FrameParams& a = s.frames;
    const FrameParams& b = m.frames;
    // The meshes are compared byte for byte, so even a difference in unused points makes them
    // unequal; that costs only an extra render.
    return std::memcmp(&v.mesh1, &meshSet.mesh1, sizeof(Mesh)) == 0 &&
           std::memcmp(&v.mesh2, &meshSet.mesh2, sizeof(Mesh)) == 0 &&
           a.totalFrames == b.totalFrames && a.fadeMidpoint == b.fadeMidpoint &&
           a.warpMidpoint == b.warpMidpoint && s.warpMode == m.warpMode &&
           s.resample == m.resample && s.splineMorph == m.splineMorph &&
           s.splinePrecision == m.splinePrecision && s.colorDisplay == m.colorDisplay;
}

void KeepFrameInRun(MorphView& v) {
    const FrameParams& frames = settings.frames;
    if (v.frame < frames.startFrame - 1) v.frame = static_cast<int16_t>(frames.startFrame - 1);
    if (v.frame > frames.endFrame - 1) v.frame = static_cast<int16_t>(frames.endFrame - 1);
}

void MakeView(MorphView& v) {
    KeepFrameInRun(v);
    RenderMorphFrame(v.frame, v.picture);
    v.mesh1 = meshSet.mesh1;
    v.mesh2 = meshSet.mesh2;
    v.made = settings;
    // The panel borrows the vector's memory, so it must be pointed anew after each render and let
    // go before the picture is cleared.
    rightPanelPicture.bgr = v.picture.data();
    rightPanelPicture.caption = "Frame " + std::to_string(v.frame + 1) + " of " +
                                std::to_string(settings.frames.totalFrames);
}

void RedrawRightPanel() {
    if (settings.zoomState != Both) return;
    HidePointer();
    DrawRightImage(settings.workWidth, settings.workHeight, settings.colorCount,
                   settings.screenWidth, settings.zoomState);
    DrawRightMesh();
    ShowPointer();
}

// After an undo or redo: everything the meshes show, as a fresh redraw draws it.
void ShowRestoredMeshes() {
    KeepSelectionInMeshes();
    if (settings.warpMode == 1 && settings.warpEffects == 1) WarpDisplayImage();
    if (View().on) MakeView(View());
    HidePointer();
    RedrawPanels();
    ShowPointer();
}

}  // namespace

void UndoCommand() {
    if (UndoMeshEdit()) ShowRestoredMeshes();
}

void RedoCommand() {
    if (RedoMeshEdit()) ShowRestoredMeshes();
}

void ToggleHandles() {
    HidePointer();
    // ShowEditMarks runs with the handles flag set both ways: the marks are taken off before it is
    // cleared and drawn after it is set.
    if (editMarks.handles) {
        ShowEditMarks(false);
        editMarks.handles = false;
    } else {
        editMarks.handles = true;
        ShowEditMarks(true);
    }
    editMarks.shown = true;
    ShowPointer();
}

void NudgeCommand(int dx, int dy) {
    NudgeSelectedPoint(dx, dy);
}

bool MorphViewOn() {
    return View().on;
}

void ToggleMorphView() {
    if (settings.zoomState != Both) return;
    MorphView& v = View();
    if (v.on) {
        v.on = false;
        rightPanelPicture = RightPanelPicture{};
        v.picture.clear();
    } else {
        v.on = true;
        // A frame left earlier comes back; only frame 0 without a picture goes to the start of the
        // run.
        if (v.frame == 0 && v.picture.empty()) v.frame = settings.frames.startFrame - 1;
        MakeView(v);
    }
    RedrawRightPanel();
}

void StepMorphView(int step) {
    MorphView& v = View();
    if (!v.on) return;
    const int16_t before = v.frame;
    v.frame = static_cast<int16_t>(v.frame + step);
    KeepFrameInRun(v);
    if (v.frame == before) return;
    MakeView(v);
    RedrawRightPanel();
}

void RefreshMorphView() {
    MorphView& v = View();
    if (!v.on || settings.zoomState != Both) return;
    const int16_t before = v.frame;
    KeepFrameInRun(v);
    if (v.frame == before && SameSource(v)) return;
    MakeView(v);
    RedrawRightPanel();
}

// SameSource does not look at the source pictures, so a change of those needs this unconditional
// render.
void RenewMorphView() {
    MorphView& v = View();
    if (!v.on) return;
    MakeView(v);
    RedrawRightPanel();
}

void ForgetMorphView() {
    View() = MorphView{};
    rightPanelPicture = RightPanelPicture{};
}
