/*
 * Paints the editing marks by complementing pixels, so that a second identical pass takes them
 * off. This works only while the mesh, the selection and the view are the same in both passes,
 * which is why SelectPoint erases, changes the selection and then draws again. XorEditMarks paints
 * one side from the shared editMarks, and ShowEditMarks runs it for both.
 */
#include "ui/edit_marks.h"

#include <algorithm>
#include <vector>

#include "base/settings.h"
#include "mesh/fold_check.h"
#include "mesh/mesh_model.h"
#include "mesh/mesh_view.h"
#include "mesh/placed_points.h"
#include "platform/graphics_library.h"
#include "ui/video_modes.h"

EditMarks editMarks;

namespace {

// Marks stay inside the view's outline, whose pixels the overlay draws plainly.
struct Clip {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

void XorPixel(const Clip& clip, int x, int y) {
    if (x < clip.x1 || x > clip.x2 || y < clip.y1 || y > clip.y2) return;
    const int c = platform::GfxGetPixel(x, y);
    if (c < 0) return;
    // Either form undoes itself: 200 becomes 55 and then 200 again, and in 16 colours 3 becomes 12
    // and then 3.
    platform::GfxSetColor(settings.mode256 ? 255 - c : 15 - (c & 15));
    platform::GfxSetPixel(x, y);
}

// The outline of the square of half size h round (x, y).
void XorRing(const Clip& clip, int x, int y, int h) {
    for (int i = -h; i <= h; ++i) {
        XorPixel(clip, x + i, y - h);
        XorPixel(clip, x + i, y + h);
    }
    // The columns stop one pixel short of the corners, which the rows have already painted;
    // complementing a corner twice would bring its old colour back.
    for (int i = -h + 1; i <= h - 1; ++i) {
        XorPixel(clip, x - h, y + i);
        XorPixel(clip, x + h, y + i);
    }
}

void XorSquare(const Clip& clip, int x, int y, int h) {
    for (int j = -h; j <= h; ++j)
        for (int i = -h; i <= h; ++i) XorPixel(clip, x + i, y + j);
}

void XorCross(const Clip& clip, int x, int y, int h) {
    XorPixel(clip, x, y);
    for (int i = 1; i <= h; ++i) {
        XorPixel(clip, x - i, y - i);
        XorPixel(clip, x + i, y - i);
        XorPixel(clip, x - i, y + i);
        XorPixel(clip, x + i, y + i);
    }
}

bool SideShown(int side) {
    if (settings.zoomState == Both) return true;
    return (side == 1) == (settings.zoomState == LeftOnly);
}

}  // namespace

void XorEditMarks(int side) {
    if (!editMarks.handles || !editMarks.shown || !SideShown(side)) return;
    const bool zoomed = settings.zoomState != Both;
    MeshView view = zoomed ? ZoomedView() : PanelView(side);
    const Mesh& mesh = *view.mesh;
    const int rows = mesh.rows, cols = mesh.cols;
    if (rows * cols > kMeshCapacity) return;
    const float f = LayoutFactor();
    auto px = [&](float layout) { return static_cast<int>(layout * f); };
    Clip clip{px(static_cast<float>(view.originX + 1)), px(static_cast<float>(view.originY + 1)),
              px(static_cast<float>(view.originX + view.width - 1)) - 1,
              px(static_cast<float>(view.originY + view.height - 1)) - 1};
    auto at = [&](int r, int c, int& x, int& y) {
        const MeshPoint& p = mesh.points[r * cols + c];
        x = px(static_cast<float>(LayoutX(view, p.x)));
        y = px(static_cast<float>(LayoutY(view, p.y)));
    };
    const bool selectedHere = editMarks.side == side;
    const bool partnerHere = editMarks.side != 0 && editMarks.side != side;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            int x = 0, y = 0;
            at(r, c, x, y);
            const bool chosen = editMarks.row == r && editMarks.col == c;
            if (chosen && selectedHere) {
                // The selected point skips the placed dot as well, since the dot would complement
                // the middle of this 7 x 7 square back.
                XorSquare(clip, x, y, kHandleReach - 1);
                continue;
            }
            XorRing(clip, x, y, kHandleReach - 1);
            // Half sizes 3 and 6 for the rings and 1 for the dot share no pixel, so one point's
            // marks do not cancel each other.
            if (chosen && partnerHere) XorRing(clip, x, y, kHandleReach + 2);
            if (side == 2 && IsPlaced(r, c)) XorSquare(clip, x, y, 1);
        }
    }
    // A folded cell gets a cross where its corners' middle is.
    for (const MeshCell& cell : FoldedCells(mesh)) {
        // k runs through the cell's corners (0,0), (0,1), (1,0) and (1,1); a quarter of the sums
        // is their middle.
        int sx = 0, sy = 0;
        for (int k = 0; k < 4; ++k) {
            int x = 0, y = 0;
            at(cell.row + k / 2, cell.col + k % 2, x, y);
            sx += x;
            sy += y;
        }
        XorCross(clip, sx / 4, sy / 4, kHandleReach);
    }
    platform::GfxSetWriteMode(platform::WriteMode::Plain);
}

void ShowEditMarks(bool on) {
    if (!editMarks.handles) return;
    // XorEditMarks paints nothing while shown is false, so the flag is set before drawing and
    // cleared only after erasing. Passing true while the marks are already up would take them off.
    if (on) editMarks.shown = true;
    XorEditMarks(1);
    XorEditMarks(2);
    if (!on) editMarks.shown = false;
}

void SelectPoint(int side, int r, int c) {
    if (editMarks.side == side && editMarks.row == r && editMarks.col == c) return;
    // When the caller has already taken the marks off, only the selection changes here, and the
    // caller's own redraw shows it.
    const bool wasShown = editMarks.shown;
    if (wasShown) ShowEditMarks(false);
    editMarks.side = side;
    editMarks.row = r;
    editMarks.col = c;
    if (wasShown) ShowEditMarks(true);
}

void KeepSelectionInMeshes() {
    // Side 0 is enough to forget the point: XorEditMarks then finds neither a selection nor a
    // partner, whatever row and col still hold.
    if (editMarks.row >= meshSet.mesh1.rows || editMarks.col >= meshSet.mesh1.cols)
        editMarks.side = 0;
}
