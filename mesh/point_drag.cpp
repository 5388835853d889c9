#include "mesh/point_drag.h"

#include <algorithm>

#include "app/settings.h"
#include "image/panel_scale.h"
#include "mesh/mesh_view.h"
#include "morph/warp_display.h"
#include "platform/graphics_library.h"
#include "ui/mesh_overlay.h"
#include "ui/pointer.h"

namespace {

struct Position {
    int x = 0;
    int y = 0;
};

// The small square around the partner point, drawn by complementing pixels.
void XorSquare(Position p) {
    platform::GfxSetWriteMode(platform::WriteMode::Xor);
    platform::GfxSetColor(settings.mode256 ? 255 : 15);
    platform::GfxRectangle(false, p.x - 3, p.y - 3, p.x + 3, p.y + 3);
    platform::GfxSetWriteMode(platform::WriteMode::Plain);
}

struct Drag {
    const MeshView& view;
    explicit Drag(const MeshView& v) : view(v) {}
    int r = 0;
    int c = 0;
    bool firstCol = false, lastCol = false, firstRow = false, lastRow = false;
    Position left, right, upper, lower;

    Position PointAt(int row, int col) const {
        const MeshPoint& p = view.mesh->points[row * view.mesh->cols + col];
        return {LayoutX(view, p.x), LayoutY(view, p.y)};
    }

    // A border point's fixed coordinate is the view's border itself, so its bands meet the
    // border line exactly.
    Position Start() const {
        Position p = PointAt(r, c);
        if (firstCol) p.x = view.originX;
        if (lastCol) p.x = view.originX + view.width;
        if (firstRow) p.y = view.originY;
        if (lastRow) p.y = view.originY + view.height;
        return p;
    }

    Position Follow(Position start) const {
        Position p = start;
        if (!firstCol && !lastCol) p.x = std::min(std::max(static_cast<int>(pointer.x), left.x), right.x);
        if (!firstRow && !lastRow) p.y = std::min(std::max(static_cast<int>(pointer.y), upper.y), lower.y);
        return p;
    }

    // The rubber bands from the point to its neighbours; along a border they would not change.
    void XorBands(Position p) const {
        bool interior = !firstCol && !lastCol && !firstRow && !lastRow;
        if (interior || firstCol) XorLine(p.x, p.y, right.x, right.y);
        if (interior || lastCol) XorLine(p.x, p.y, left.x, left.y);
        if (interior || firstRow) XorLine(p.x, p.y, lower.x, lower.y);
        if (interior || lastRow) XorLine(p.x, p.y, upper.x, upper.y);
    }
};

void DragOne(const MeshView& view, int r, int c, const MeshView* partner) {
    Mesh& mesh = *view.mesh;
    Drag d(view);
    d.r = r;
    d.c = c;
    d.firstCol = c == 0;
    d.lastCol = c == mesh.cols - 1;
    d.firstRow = r == 0;
    d.lastRow = r == mesh.rows - 1;
    bool interior = !d.firstCol && !d.lastCol && !d.firstRow && !d.lastRow;

    Position square;
    bool squareShown = partner != nullptr && interior;
    if (squareShown) {
        const MeshPoint& q = partner->mesh->points[r * mesh.cols + c];
        square = {LayoutX(*partner, q.x), LayoutY(*partner, q.y)};
        XorSquare(square);
    }
    if (c > 0) d.left = d.PointAt(r, c - 1);
    if (c < mesh.cols - 1) d.right = d.PointAt(r, c + 1);
    if (r > 0) d.upper = d.PointAt(r - 1, c);
    if (r < mesh.rows - 1) d.lower = d.PointAt(r + 1, c);

    Position last = d.Start();
    while (pointer.buttons == 1) {
        pointer.buttons = ReadMouse(pointer.buttons);
        UpdatePointer();
        Position next = d.Follow(last);
        if (next.x == last.x && next.y == last.y) continue;
        d.XorBands(last);
        MeshPoint& p = mesh.points[r * mesh.cols + c];
        if (!d.firstCol && !d.lastCol) p.x = static_cast<int16_t>(ImageX(view, next.x));
        if (!d.firstRow && !d.lastRow) p.y = static_cast<int16_t>(ImageY(view, next.y));
        d.XorBands(next);
        last = next;
    }
    if (squareShown) XorSquare(square);
    if (settings.warpMode == 1 && settings.warpEffects == 1) RewarpAroundPoint(r, c);
}

void DragInView(const MeshView& view, const MeshView* partner) {
    const Mesh& mesh = *view.mesh;
    for (int r = 0; r < mesh.rows; ++r) {
        for (int c = 0; c < mesh.cols; ++c) {
            const MeshPoint& p = mesh.points[r * mesh.cols + c];
            int lx = LayoutX(view, p.x);
            int ly = LayoutY(view, p.y);
            if (pointer.x < lx - 3 || pointer.x > lx + 3 || pointer.y < ly - 3 || pointer.y > ly + 3) continue;
            DragOne(view, r, c, partner);
        }
    }
}

}  // namespace

void DragPoint() {
    if (settings.zoomState == Both) {
        MeshView left = PanelView(1);
        MeshView right = PanelView(2);
        DragInView(left, &right);
        DragInView(right, &left);
        return;
    }
    MeshView zoomed = ZoomedView();
    panelScale.x = zoomed.scaleX;
    panelScale.y = zoomed.scaleY;
    DragInView(zoomed, nullptr);
    SetPanelScaleForPanels();
}
