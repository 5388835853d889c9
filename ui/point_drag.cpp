#include "ui/point_drag.h"

#include <algorithm>
#include <cstdlib>

#include "base/settings.h"
#include "image/panel_scale.h"
#include "mesh/edit_history.h"
#include "mesh/mesh_view.h"
#include "mesh/placed_points.h"
#include "platform/graphics_library.h"
#include "ui/edit_marks.h"
#include "ui/mesh_overlay.h"
#include "ui/pointer.h"
#include "ui/video_modes.h"
#include "ui/warp_display.h"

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
    if (editMarks.handles) {
        HidePointer();
        ShowEditMarks(false);
        ShowPointer();
    }
    SelectPoint(view.mesh == &meshSet.mesh1 ? 1 : 2, r, c);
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
    if (editMarks.handles) {
        HidePointer();
        ShowEditMarks(true);
        ShowPointer();
    }
}

// With handles shown a press within a handle takes its point, the nearest when handles meet.
bool DragByHandle(const MeshView& view, const MeshView* partner, int side) {
    const Mesh& mesh = *view.mesh;
    const float f = LayoutFactor();
    auto px = [&](int layout) { return static_cast<int>(static_cast<float>(layout) * f); };
    const int x = px(pointer.x), y = px(pointer.y);
    int best = -1, bestDistance = 0;
    for (int p = 0; p < mesh.rows * mesh.cols && p < kMeshCapacity; ++p) {
        const Position at = Shown(view, mesh.points[p]);
        const int dx = std::abs(px(at.x) - x), dy = std::abs(px(at.y) - y);
        if (dx > kHandleReach || dy > kHandleReach) continue;
        if (best >= 0 && dx + dy >= bestDistance) continue;
        best = p;
        bestDistance = dx + dy;
    }
    if (best < 0) return false;
    DragOne(view, best / mesh.cols, best % mesh.cols, partner, side);
    return true;
}

// side: 1 or 2 for a panel, 0 for the zoomed view.
void DragInView(const MeshView& view, const MeshView* partner, int side) {
    if (editMarks.handles) {
        DragByHandle(view, partner, side);
        return;
    }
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

bool NudgeSelectedPoint(int dx, int dy) {
    const int side = editMarks.side;
    if (side == 0) return false;
    Mesh& mesh = side == 1 ? meshSet.mesh1 : meshSet.mesh2;
    const int r = editMarks.row, c = editMarks.col;
    if (r >= mesh.rows || c >= mesh.cols) return false;
    auto at = [&](int row, int col) -> MeshPoint& { return mesh.points[row * mesh.cols + col]; };
    MeshPoint next = at(r, c);
    // A drag's clamps: a border point slides along its border, a corner stays, and no point
    // passes a neighbour.
    if (c > 0 && c < mesh.cols - 1)
        next.x = static_cast<int16_t>(Between(next.x + dx, at(r, c - 1).x, at(r, c + 1).x));
    if (r > 0 && r < mesh.rows - 1)
        next.y = static_cast<int16_t>(Between(next.y + dy, at(r - 1, c).y, at(r + 1, c).y));
    if (next.x == at(r, c).x && next.y == at(r, c).y) return false;

    RecordMeshNudge(side, r * mesh.cols + c);
    const bool zoomed = settings.zoomState != Both;
    const bool shown = !zoomed || (side == 1) == (settings.zoomState == LeftOnly);
    HidePointer();
    ShowEditMarks(false);
    if (shown) {
        const MeshView view = zoomed ? ZoomedView() : PanelView(side);
        XorBands(view, r, c);
        at(r, c) = next;
        XorBands(view, r, c);
        if (!zoomed) DrawPanelOutline(side);
    } else {
        at(r, c) = next;
    }
    if (side == 2) MarkPlaced(r, c);
    ShowPointer();
    if (settings.warpMode == 1 && settings.warpEffects == 1) RewarpAroundPoint(r, c);
    HidePointer();
    ShowEditMarks(true);
    ShowPointer();
    return true;
}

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
