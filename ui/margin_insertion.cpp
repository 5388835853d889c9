/*
 * Turns a press in a margin into a new mesh line. The hit test yields the line's direction, the
 * margin's side and the panel origin; the pointer position then becomes an image coordinate at
 * which the line is inserted. The shown meshes are drawn once before the insertion to erase them
 * and once after it to show the result. When warp effects apply, the image is warped again and the
 * right view repainted.
 */
#include "ui/margin_insertion.h"

#include "base/settings.h"
#include "image/panel_scale.h"
#include "mesh/line_insertion.h"
#include "mesh/mesh_view.h"
#include "platform/speaker.h"
#include "ui/image_panels.h"
#include "ui/mesh_overlay.h"
#include "ui/pointer.h"
#include "ui/warp_display.h"

namespace {

struct MarginHit {
    bool column = false;  // a vertical line (InsertColumn), else a horizontal one
    int side = 1;
    int originX = 10;  // of the panel whose margin was hit, or of the zoomed view
};

bool In(int x1, int y1, int x2, int y2) {
    return PointerIn(x1, y1, x2, y2) == 1;
}

// Left and top margins give side 1, right and bottom ones side 2. A pointer at (325, 100) is in
// the right panel's left margin: a horizontal line, side 1, origin 330.
bool FindPanelMargin(MarginHit& hit) {
    auto origin = [](bool right) { return right ? 330 : 10; };
    if (In(0, 11, 10, 309) || In(321, 11, 330, 309)) {
        hit = {false, 1, origin(pointer.x >= 321)};
    } else if (In(311, 11, 320, 309) || In(630, 11, 640, 309)) {
        hit = {false, 2, origin(pointer.x >= 630)};
    } else if (In(11, 0, 310, 11) || In(331, 0, 630, 11)) {
        hit = {true, 1, origin(pointer.x >= 331)};
    } else if (In(11, 310, 310, 320) || In(331, 310, 630, 320)) {
        hit = {true, 2, origin(pointer.x >= 331)};
    } else {
        return false;
    }
    return true;
}

bool FindZoomedMargin(MarginHit& hit) {
    if (In(0, 11, 10, 429))
        hit = {false, 1, 10};
    else if (In(630, 11, 640, 429))
        hit = {false, 2, 10};
    else if (In(11, 0, 630, 11))
        hit = {true, 1, 10};
    else if (In(11, 430, 630, 440))
        hit = {true, 2, 10};
    else
        return false;
    return true;
}

void XorShownMeshes() {
    if (settings.zoomState != RightOnly) DrawLeftMesh();
    if (settings.zoomState != LeftOnly) DrawRightMesh();
}

}  // namespace

void InsertLineAtMargin() {
    bool zoomed = settings.zoomState != Both;
    MarginHit hit;
    if (!(zoomed ? FindZoomedMargin(hit) : FindPanelMargin(hit))) return;

    MeshView view = zoomed ? ZoomedView() : PanelView(hit.originX == 10 ? 1 : 2);
    view.originX = hit.originX;
    HidePointer();
    // Drawing a mesh a second time cancels it, so this must happen while the mesh still has its
    // old lines.
    XorShownMeshes();
    // The shared scale follows the view during the insertion and is reset once the button is up.
    panelScale.x = view.scaleX;
    panelScale.y = view.scaleY;
    int a = hit.column ? ImageX(view, pointer.x) : ImageY(view, pointer.y);
    bool inserted = hit.column ? InsertColumn(a, hit.side) : InsertRow(a, hit.side);
    XorShownMeshes();
    ShowPointer();
    // A full mesh cannot take another line: a short low tone says the press was refused.
    if (!inserted && meshSet.mesh1.rows * meshSet.mesh1.cols +
                             (hit.column ? meshSet.mesh1.rows : meshSet.mesh1.cols) >
                         kMeshCapacity)
        platform::Beep(220, 2);
    // Waits for the release so that one press inserts one line.
    while (pointer.buttons == 2) {
        pointer.buttons = ReadMouse(pointer.buttons);
        UpdatePointer();
    }
    SetPanelScaleForPanels();
    if (!inserted || settings.warpMode != 1 || settings.warpEffects != 1) return;
    WarpDisplayImage();
    // Only the left image is on the screen, so there is no right view to repaint.
    if (settings.zoomState == LeftOnly) return;
    HidePointer();
    DrawRightImage(settings.workWidth, settings.workHeight, settings.colorCount,
                   settings.screenWidth, settings.zoomState);
    DrawRightMesh();
    ShowPointer();
}
