/*
 * Makes or changes the meshes without hand dragging, by a picture match or by filling from
 * hand-placed points, and reports how it went. MatchMesh2 and FillMesh2 work out a candidate,
 * return early with the reason when refused, and otherwise store it in meshSet.mesh2 and return an
 * AutoMeshOutcome. The command functions redraw the panels and show that outcome in a box, while
 * the path without a screen prints it and ends the program on a refusal. lastAuto carries the
 * outcome of that path to the closing report, so AutoMeshAtOnce must run before
 * ReportAutoMeshQuality.
 */
#include "app/auto_mesh.h"

#include <cstdio>
#include <cstring>

#include "app/edit_commands.h"
#include "app/main_loop.h"
#include "base/exit_codes.h"
#include "base/program_end.h"
#include "base/settings.h"
#include "image/image_store.h"
#include "match/anchor_fill.h"
#include "match/flow_match.h"
#include "match/grey_picture.h"
#include "match/halfway_quality.h"
#include "mesh/edit_history.h"
#include "mesh/mesh_model.h"
#include "mesh/placed_points.h"
#include "platform/terminal.h"
#include "ui/edit_marks.h"
#include "ui/fonts.h"
#include "ui/help_box.h"
#include "ui/pointer.h"
#include "ui/warp_display.h"

namespace {

// The figure of the last /AUTO match, for the end of a /K run.
AutoMeshOutcome lastAuto;

std::string Figure(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", v);
    return text;
}

std::string QualityLine(const AutoMeshOutcome& o) {
    return "Halfway SSIM (1: the pictures agree exactly): " + Figure(o.ssimBefore) + " before, " +
           Figure(o.ssimAfter) + " after.";
}

// A box line is at most this wide (in layout units); longer sentences are broken at spaces.
constexpr int kBoxLineWidth = 590;

// Cuts at the last space whose text before it still fits. The first space is taken even when the
// text before it is too wide, so every pass shortens the rest and the loop ends; a rest with no
// space stays whole, however wide. The space at the cut is dropped, and an empty line stays an
// empty line.
std::vector<std::string> Wrapped(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        std::string rest = line;
        while (TextWidth(rest) > kBoxLineWidth) {
            size_t cut = rest.find(' ');
            if (cut == std::string::npos) break;
            for (size_t next = rest.find(' ', cut + 1);
                 next != std::string::npos && TextWidth(rest.substr(0, next)) <= kBoxLineWidth;
                 next = rest.find(' ', next + 1))
                cut = next;
            out.push_back(rest.substr(0, cut));
            rest = rest.substr(cut + 1);
        }
        out.push_back(rest);
    }
    return out;
}

// Mesh 2 replaced, as one undoable step; the drawing is the caller's.
void PutMesh2(const Mesh& mesh2) {
    // The step is recorded while meshSet.mesh2 still holds the old points; after the copy there
    // would be nothing to go back to.
    RecordMeshEdit();
    CopyMesh(meshSet.mesh2, mesh2);
}

void ShowChangedMeshes() {
    KeepSelectionInMeshes();
    if (settings.warpMode == 1 && settings.warpEffects == 1) WarpDisplayImage();
    HidePointer();
    RedrawPanels();
    ShowPointer();
}

void Tell(const AutoMeshOutcome& o) {
    std::vector<std::string> lines = Wrapped(o.lines);
    lines.emplace_back("");
    if (o.changed) lines.emplace_back("Ctrl+Z undoes it.");
    lines.emplace_back("Any key or click closes this box.");
    ShowHelpBox(lines);
}

}  // namespace

AutoMeshOutcome MatchMesh2() {
    AutoMeshOutcome o;
    const GreyPicture before = GreyFromStore(SlotLeft), after = GreyFromStore(SlotRight);
    const FlowMatch m = MatchPictures(before, after, meshSet.mesh1, meshSet.mesh2);
    if (!m.matched) {
        o.lines = {m.reason};
        o.disagree = m.disagree;
        return o;
    }
    // Both figures must be taken before PutMesh2 overwrites meshSet.mesh2, or the first would
    // measure the new mesh too.
    o.ssimBefore = HalfwaySsim(before, after, meshSet.mesh1, meshSet.mesh2);
    o.ssimAfter = HalfwaySsim(before, after, meshSet.mesh1, m.mesh2);
    PutMesh2(m.mesh2);
    ClearPlacedPoints();
    o.changed = true;
    char text[160];
    std::snprintf(text, sizeof text,
                  "Mesh 2 matched to mesh 1: %.0f%% of the textured picture agrees.",
                  m.agreementPercent);
    o.lines = {text};
    if (m.guessedPoints > 0)
        o.lines.push_back(std::to_string(m.guessedPoints) +
                          (m.guessedPoints == 1 ? " point has" : " points have") +
                          " no texture near and moved with the others.");
    o.lines.push_back(QualityLine(o));
    return o;
}

AutoMeshOutcome FillMesh2() {
    AutoMeshOutcome o;
    // Tried before the pictures are read, so a refusal costs no grey conversion and leaves the
    // mesh and the history as they were.
    const AnchorFill f = FillFromAnchors(meshSet.mesh1, meshSet.mesh2, meshSet.placed);
    if (!f.filled) {
        o.lines = {f.reason};
        return o;
    }
    const GreyPicture before = GreyFromStore(SlotLeft), after = GreyFromStore(SlotRight);
    o.ssimBefore = HalfwaySsim(before, after, meshSet.mesh1, meshSet.mesh2);
    o.ssimAfter = HalfwaySsim(before, after, meshSet.mesh1, f.mesh2);
    PutMesh2(f.mesh2);
    o.changed = true;
    o.lines = {"Mesh 2 filled from the " + std::to_string(f.anchors) + " points placed by hand.",
               QualityLine(o)};
    return o;
}

// n must be at least 2, as the spacing divides by n - 1. Multiplying before dividing spreads the
// remainder: width 100 with n = 4 gives columns at 0, 33, 66 and 100, so the last line lies
// exactly on the far edge.
void MakeEvenMeshes(int n) {
    const int w = settings.workWidth, h = settings.workHeight;
    Mesh even;
    even.rows = even.cols = static_cast<int16_t>(n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            even.points[r * n + c] = {static_cast<int16_t>(c * w / (n - 1)),
                                      static_cast<int16_t>(r * h / (n - 1))};
    CopyMesh(meshSet.mesh1, even);
    CopyMesh(meshSet.mesh2, even);
    ClearHistory();
    ClearPlacedPoints();
}

void MatchCommand() {
    AutoMeshOutcome o = MatchMesh2();
    if (o.disagree)
        o.lines.emplace_back(
            "Place a few points of mesh 2 by hand on the features of mesh 1's points and press F "
            "to fill the rest.");
    if (o.changed) ShowChangedMeshes();
    Tell(o);
}

void FillCommand() {
    const AutoMeshOutcome o = FillMesh2();
    if (o.changed) ShowChangedMeshes();
    Tell(o);
}

void StartWithAutoMesh() {
    if (settings.autoMeshLines == 0) return;
    // Meshes that came from a file or from the faces are kept as the start of the match; the even
    // one would overwrite them.
    if (settings.meshFile.empty() && settings.faceMeshes == 0) {
        MakeEvenMeshes(settings.autoMeshLines);
        ClearEditHistory();
        ShowChangedMeshes();
    }
    MatchCommand();
}

void AutoMeshAtOnce(bool meshFromFile) {
    if (settings.autoMeshLines == 0) return;
    if (!meshFromFile) MakeEvenMeshes(settings.autoMeshLines);
    lastAuto = MatchMesh2();
    if (lastAuto.changed) {
        for (const std::string& line : lastAuto.lines) platform::TextPrintf("%s\n", line.c_str());
        return;
    }
    for (const std::string& line : lastAuto.lines) platform::ErrorLine(("tarvik: " + line).c_str());
    platform::ErrorLine(
        "tarvik: no frames made; without /AUTO, a mesh file given with /M holds meshes made by "
        "hand");
    EndProgram(kExitNoAutoMesh);
}

void ReportAutoMeshQuality() {
    // lastAuto starts with changed false, so a run without a match prints nothing here.
    if (!lastAuto.changed) return;
    platform::TextPrintf("%s\n", QualityLine(lastAuto).c_str());
}
