// What the editing keys add to the panels while handles are shown (P): a handle on every mesh
// point, the selected point and its partner, the placed points of mesh2 and the folded cells.
// The marks complement pixels, as the mesh overlay does, and are part of it: drawing a mesh
// draws its marks too, so every existing erase-and-draw of the overlay keeps them right.
#pragma once

struct EditMarks {
    bool handles = false;  // P, or the option word
    bool shown = true;     // false while the marks are taken off around a change they show
    // The last point pressed or dragged: side 1 mesh1, 2 mesh2, 0 none.
    int side = 0;
    int row = 0;
    int col = 0;
};

extern EditMarks editMarks;

// A handle is a square of this many screen pixels each way from its point; a press within it
// takes the point while handles are shown.
constexpr int kHandleReach = 4;

// The marks of mesh1 (side 1) or mesh2 (side 2) as shown now (panel or zoomed view); nothing
// while handles are hidden or the marks are taken off.
void XorEditMarks(int side);
// Takes the marks of every shown mesh off (false) or puts them back (true), around a change of
// the selection or of what the marks show outside the overlay's own erase and draw.
void ShowEditMarks(bool on);
// Selects point (r, c) of mesh `side`, redrawing the marks that change.
void SelectPoint(int side, int r, int c);
// Forgets a selection that no longer lies in the meshes (after an undo).
void KeepSelectionInMeshes();
