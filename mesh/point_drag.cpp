#include "mesh/point_drag.h"

#include <algorithm>

#include "base/settings.h"
#include "image/panel_scale.h"
#include "mesh/edit_history.h"
#include "mesh/mesh_view.h"
#include "mesh/placed_points.h"
#include "morph/warp_display.h"
#include "platform/graphics_library.h"
#include "ui/mesh_overlay.h"
#include "ui/pointer.h"

namespace {

struct Position {
    int x = 0;
    int y = 0;
    bool operator==(const Position&) const = default;
};

// The small square around the partner point, drawn by complementing pixels.
void XorSquare(Position p) {
    platform::GfxSetWriteMode(platform::WriteMode::Xor);
    platform::GfxSetColor(settings.mode256 ? 255 : 15);
    platform::GfxRectangle(false, p.x - 3, p.y - 3, p.x + 3, p.y + 3);
    platform::GfxSetWriteMode(platform::WriteMode::Plain);
}

Position Shown(const MeshView& view, const MeshPoint& p) {
    return {LayoutX(view, p.x), LayoutY(view, p.y)};
}

// The rubber bands of point (r, c) are the overlay's own segments that end at the point, drawn
// from the stored point in the overlay's direction with its pixels. Drawn over the shown mesh
// they take exactly those segments away, and drawn again for the moved point they put back what
// a fresh drawing of the changed mesh shows, so a drag leaves no trace. Along a border the
// segments cancel out; drawing them anyway keeps a border that is not straight exact too.
void XorBands(const MeshView& view, int r, int c) {
    const Mesh& m = *view.mesh;
    auto at = [&](int row, int col) { return Shown(view, m.points[row * m.cols + col]); };
    Position p = at(r, c);
    // A row is drawn from the view's left edge at the height of its first point, a column from
    // the top edge above its first point.
    Position before = c == 0 ? Position{view.originX, p.y} : at(r, c - 1);
    XorMeshLine(before.x, before.y, p.x, p.y);
    if (c + 1 < m.cols) {
        Position after = at(r, c + 1);
        XorMeshLine(p.x, p.y, after.x, after.y);
    }
    Position above = r == 0 ? Position{p.x, view.originY} : at(r - 1, c);
    XorMeshLine(above.x, above.y, p.x, p.y);
    if (r + 1 < m.rows) {
        Position below = at(r + 1, c);
        XorMeshLine(p.x, p.y, below.x, below.y);
    }
    platform::GfxSetWriteMode(platform::WriteMode::Plain);
}

int Between(int v, int low, int high) {
    return std::min(std::max(v, low), high);
}

// The pointer's position for a drag: only the free coordinates follow it.
Position Wanted(const Mesh& m, int r, int c, Position last) {
    Position p = last;
    if (c > 0 && c < m.cols - 1) p.x = pointer.x;
    if (r > 0 && r < m.rows - 1) p.y = pointer.y;
    return p;
}

// Where a pointer move puts the point: a coordinate whose layout position changed, in image
// pixels, clamped to the neighbours' stored coordinates (equal allowed), so the point never
// passes one whatever the scale. A coordinate the pointer did not change keeps its stored value.
MeshPoint Follow(const MeshView& view, int r, int c, Position from, Position to) {
    const Mesh& m = *view.mesh;
    auto at = [&](int row, int col) -> const MeshPoint& { return m.points[row * m.cols + col]; };
    MeshPoint p = at(r, c);
    if (to.x != from.x)
        p.x = static_cast<int16_t>(Between(ImageX(view, to.x), at(r, c - 1).x, at(r, c + 1).x));
    if (to.y != from.y)
        p.y = static_cast<int16_t>(Between(ImageY(view, to.y), at(r - 1, c).y, at(r + 1, c).y));
    return p;
}

void DragOne(const MeshView& view, int r, int c, const MeshView* partner, int side) {
    Mesh& mesh = *view.mesh;
    bool interior = c > 0 && c < mesh.cols - 1 && r > 0 && r < mesh.rows - 1;
    MeshPoint& point = mesh.points[r * mesh.cols + c];

    Position square;
    bool squareShown = partner != nullptr && interior;
    if (squareShown) {
        square = Shown(*partner, partner->mesh->points[r * mesh.cols + c]);
        XorSquare(square);
    }
    Position drawn = Shown(view, point);
    // One drag is one undo step, taken when the point first moves: a press that only picks a
    // point changes nothing.
    bool recorded = false;
    auto place = [&](const MeshPoint& next) {
        if (!recorded) RecordMeshEdit();
        recorded = true;
        point = next;
        if (view.mesh == &meshSet.mesh2) MarkPlaced(r, c);
    };
    // Measured from where the press was: a coordinate the hand does not move stays as stored.
    Position last = Wanted(mesh, r, c, drawn);
    while (pointer.buttons == 1) {
        pointer.buttons = ReadMouse(pointer.buttons);
        UpdatePointer();
        Position wanted = Wanted(mesh, r, c, last);
        if (wanted == last) continue;
        MeshPoint next = Follow(view, r, c, last, wanted);
        last = wanted;
        if (next.x == point.x && next.y == point.y) continue;
        Position to = Shown(view, next);
        if (to == drawn) {
            place(next);
            continue;
        }
        HidePointer();
        XorBands(view, r, c);
        place(next);
        XorBands(view, r, c);
        // Bands that run along the plain outline would complement it; it is drawn again as the
        // overlay leaves it.
        if (side != 0) DrawPanelOutline(side);
        ShowPointer();
        drawn = to;
    }
    if (squareShown) XorSquare(square);
    if (settings.warpMode == 1 && settings.warpEffects == 1) RewarpAroundPoint(r, c);
}

// side: 1 or 2 for a panel, 0 for the zoomed view.
void DragInView(const MeshView& view, const MeshView* partner, int side) {
    const Mesh& mesh = *view.mesh;
    for (int r = 0; r < mesh.rows; ++r) {
        for (int c = 0; c < mesh.cols; ++c) {
            Position p = Shown(view, mesh.points[r * mesh.cols + c]);
            if (pointer.x < p.x - 3 || pointer.x > p.x + 3 || pointer.y < p.y - 3 ||
                pointer.y > p.y + 3)
                continue;
            DragOne(view, r, c, partner, side);
        }
    }
}

}  // namespace

void DragPoint() {
    if (settings.zoomState == Both) {
        MeshView left = PanelView(1);
        MeshView right = PanelView(2);
        DragInView(left, &right, 1);
        DragInView(right, &left, 2);
        return;
    }
    MeshView zoomed = ZoomedView();
    panelScale.x = zoomed.scaleX;
    panelScale.y = zoomed.scaleY;
    DragInView(zoomed, nullptr, 0);
    SetPanelScaleForPanels();
}
