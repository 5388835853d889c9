/*
 * Picks the mesh to show, with its rectangle and scale, then converts coordinates between image
 * pixels and layout units through that view. The view points into meshSet, so an edit made through
 * it changes the stored mesh.
 */
#include "mesh/mesh_view.h"

#include "base/settings.h"

MeshView PanelView(int side) {
    MeshView v;
    v.mesh = side == 1 ? &meshSet.mesh1 : &meshSet.mesh2;
    v.originX = side == 1 ? 10 : 330;
    v.scaleX = static_cast<float>(settings.workWidth) / 300.0f;
    v.scaleY = static_cast<float>(settings.workHeight) / 300.0f;
    return v;
}

MeshView ZoomedView() {
    MeshView v;
    v.mesh = settings.zoomState == LeftOnly ? &meshSet.mesh1 : &meshSet.mesh2;
    v.width = 620;
    v.height = 420;
    // The same single-precision scale the zoomed overlay is drawn with, so points are hit
    // where their lines meet.
    v.scaleX = static_cast<float>(settings.workWidth) * (1.0f / 620.0f);
    v.scaleY = static_cast<float>(settings.workHeight) * (1.0f / 420.0f);
    return v;
}

// Both directions truncate, so a round trip can lose pixels: at width 640 a panel shows x = 639 at
// 299 + 10 = 309, and ImageX turns that back into 637.
int LayoutX(const MeshView& v, int x) {
    return static_cast<int>(static_cast<float>(x) / v.scaleX) + v.originX;
}
int LayoutY(const MeshView& v, int y) {
    return static_cast<int>(static_cast<float>(y) / v.scaleY) + v.originY;
}
int ImageX(const MeshView& v, int layoutX) {
    return static_cast<int>(static_cast<float>(layoutX - v.originX) * v.scaleX);
}
int ImageY(const MeshView& v, int layoutY) {
    return static_cast<int>(static_cast<float>(layoutY - v.originY) * v.scaleY);
}
