// Where a mesh is shown: a panel (300 x 300 layout units) or the zoomed view (620 x 420).
#pragma once

#include "mesh/mesh_model.h"

struct MeshView {
    Mesh* mesh = nullptr;
    int originX = 10;
    int originY = 10;
    int width = 300;
    int height = 300;
    float scaleX = 1.0f;  // image pixels per layout unit
    float scaleY = 1.0f;
};

// The left panel (side 1), the right panel (side 2), or the zoomed view of the shown side.
MeshView PanelView(int side);
MeshView ZoomedView();

// Image to layout: trunc(v / scale) + origin; layout to image: trunc((v - origin) x scale).
int LayoutX(const MeshView& view, int x);
int LayoutY(const MeshView& view, int y);
int ImageX(const MeshView& view, int layoutX);
int ImageY(const MeshView& view, int layoutY);
