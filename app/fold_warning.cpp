/*
 * Counts the folded cells of the two current meshes and turns the count into a question on the
 * screen or a line on standard error. Both share the wording of CellsText and stay silent at zero.
 */
#include "app/fold_warning.h"

#include <cstdio>
#include <string>

#include "mesh/fold_check.h"
#include "mesh/mesh_model.h"
#include "platform/keyboard.h"
#include "platform/terminal.h"
#include "ui/edit_marks.h"
#include "ui/fonts.h"
#include "ui/prompts.h"

namespace {

std::string CellsText(int n) {
    return std::to_string(n) + (n == 1 ? " mesh cell is folded" : " mesh cells are folded");
}

}  // namespace

int FoldedCellCount() {
    return static_cast<int>(FoldedCells(meshSet.mesh1, meshSet.mesh2).size());
}

bool GoOnDespiteFolds() {
    if (!editMarks.handles) return true;
    const int n = FoldedCellCount();
    if (n == 0) return true;
    // An old Y still in the buffer must not answer the box.
    platform::FlushKeys();
    const std::string text = CellsText(n) + " (marked). Go on? (Y/N)";
    const int w = TextWidth(text);
    // The box grows with its text: at a width of 200 it runs from x 210 to 435.
    return AskYesNo({310 - w / 2, 150, 335 + w / 2, 178}, {310 - w / 2, 150, 330 + w / 2, 173},
                    text.c_str(), 320);
}

void WarnOfFolds() {
    const int n = FoldedCellCount();
    if (n == 0) return;
    const std::string line =
        "tarvik: warning: " + CellsText(n) + "; the frames will show seams there";
    platform::ErrorLine(line.c_str());
}
