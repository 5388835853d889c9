/*
 * Moves whole snapshots between the live meshSet and the two stacks of the global editHistory.
 * Recording must come before the change, because it saves the present state; undo and redo each
 * save the present on the opposite stack before they restore, so a step can be walked both ways.
 */
#include "mesh/edit_history.h"

#include <utility>

EditHistory editHistory;

namespace {

MeshSnapshot Present() {
    MeshSnapshot s;
    s.mesh1 = meshSet.mesh1;
    s.mesh2 = meshSet.mesh2;
    s.history = meshSet.history;
    s.placed = meshSet.placed;
    return s;
}

void Restore(const MeshSnapshot& s) {
    meshSet.mesh1 = s.mesh1;
    meshSet.mesh2 = s.mesh2;
    meshSet.history = s.history;
    meshSet.placed = s.placed;
}

void PushUndo(MeshSnapshot s) {
    if (editHistory.undo.size() + editHistory.redo.size() >= kEditHistorySteps &&
        !editHistory.undo.empty())
        editHistory.undo.pop_front();
    editHistory.undo.push_back(std::move(s));
}

}  // namespace

void RecordMeshEdit() {
    editHistory.redo.clear();
    PushUndo(Present());
    editHistory.nudgeMesh = -1;
    editHistory.nudgePoint = -1;
}

void RecordMeshNudge(int mesh, int point) {
    // Undo and redo reset the remembered point, so the next nudge opens a step; ten nudges of one
    // point in a row otherwise leave one step.
    const bool joins = editHistory.nudgeMesh == mesh && editHistory.nudgePoint == point &&
                       editHistory.redo.empty() && !editHistory.undo.empty();
    if (!joins) RecordMeshEdit();
    editHistory.nudgeMesh = mesh;
    editHistory.nudgePoint = point;
}

bool UndoMeshEdit() {
    editHistory.nudgeMesh = -1;
    editHistory.nudgePoint = -1;
    if (editHistory.undo.empty()) return false;
    MeshSnapshot back = std::move(editHistory.undo.back());
    editHistory.undo.pop_back();
    editHistory.redo.push_back(Present());
    Restore(back);
    return true;
}

bool RedoMeshEdit() {
    editHistory.nudgeMesh = -1;
    editHistory.nudgePoint = -1;
    if (editHistory.redo.empty()) return false;
    MeshSnapshot forward = std::move(editHistory.redo.back());
    editHistory.redo.pop_back();
    // No limit check is needed: the step just popped from redo keeps the total unchanged.
    editHistory.undo.push_back(Present());
    Restore(forward);
    return true;
}

void ClearEditHistory() {
    editHistory = EditHistory{};
}
