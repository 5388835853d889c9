// Undo and redo of mesh edits: each step is a snapshot of both meshes, the line history and the
// placed-point flags, taken just before an edit.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "mesh/mesh_model.h"

// The undo and redo steps together never pass this many; the oldest step goes first. A step is
// about 31 KB, so the whole history stays under 8 MB.
constexpr size_t kEditHistorySteps = 256;

struct MeshSnapshot {
    Mesh mesh1;
    Mesh mesh2;
    LineHistory history;
    PlacedPoints placed;
};

struct EditHistory {
    std::deque<MeshSnapshot> undo;   // oldest first
    std::vector<MeshSnapshot> redo;  // the step an undo took back last is at the end
    // Consecutive nudges of one point are one step: the point the last step was a nudge of,
    // -1 when the last step was anything else.
    int nudgeMesh = -1;
    int nudgePoint = -1;
};

extern EditHistory editHistory;

// Called before any edit of the meshes or the line history: the state as it is now becomes
// one undo step, and the redo steps are dropped.
void RecordMeshEdit();
// Called before nudging point `point` of mesh `mesh` (1 or 2): as RecordMeshEdit, except that
// a nudge of the same point right after the last one joins its step.
void RecordMeshNudge(int mesh, int point);
// Puts back the state before the newest step (the present becomes a redo step); false when
// there is nothing to undo.
bool UndoMeshEdit();
// Puts back the state the last undo left (the present becomes an undo step again); false when
// there is nothing to redo.
bool RedoMeshEdit();
// No steps at all: a fresh start.
void ClearEditHistory();
