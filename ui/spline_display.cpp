#include "ui/spline_display.h"

#include <algorithm>
#include <cstdio>

#include "base/settings.h"
#include "image/panel_scale.h"
#include "mesh/kept_mesh.h"
#include "mesh/mesh_model.h"
#include "mesh/spline_mesh.h"
#include "platform/graphics_library.h"
#include "platform/mouse_driver.h"
#include "ui/mesh_overlay.h"
#include "ui/pointer.h"

namespace {

// One line of a mesh in, its sampled curve out (double precision, as the curves are computed).
struct CurveArrays {
    double xs[kSplineLinePoints] = {};
    double ys[kSplineLinePoints] = {};
    double outX[kSplineLineSamples] = {};
    double outY[kSplineLineSamples] = {};
};

CurveArrays curve;

int LayoutX(double x, int originX) {
    const double clamped = std::clamp(x, 0.0, static_cast<double>(settings.workWidth));
    return static_cast<int>(static_cast<float>(static_cast<int>(clamped)) / panelScale.x) + originX;
}

int LayoutY(double y) {
    const double clamped = std::clamp(y, 0.0, static_cast<double>(settings.workHeight));
    return static_cast<int>(static_cast<float>(static_cast<int>(clamped)) / panelScale.y) + 10;
}

// The n points first, first + step, ... of the mesh as one complemented polyline: their curve,
// or the points themselves for a line of two points (no second slope for the end extension;
// the dense mesh leaves such meshes unchanged too) and for one too long for the curve arrays.
void DrawCurve(const Mesh& mesh, int first, int step, int n, int originX) {
    if (n < 2) return;
    if (n == 2 || n > kSplineLinePoints) {
        const MeshPoint& start = mesh.points[first];
        platform::GfxMoveTo(LayoutX(start.x, originX), LayoutY(start.y));
        for (int k = 1; k < n; ++k) {
            const MeshPoint& p = mesh.points[first + k * step];
            XorMeshSegment(LayoutX(p.x, originX), LayoutY(p.y));
        }
        return;
    }
    for (int k = 0; k < n; ++k) {
        const MeshPoint& p = mesh.points[first + k * step];
        curve.xs[k] = p.x;
        curve.ys[k] = p.y;
    }
    const int p = std::clamp<int>(settings.splinePrecision, 1, (kSplineLineSamples - 1) / (n - 1));
    const int samples = AkimaCurve(curve.xs, curve.ys, n, p, curve.outX, curve.outY);
    platform::GfxMoveTo(LayoutX(curve.outX[0], originX), LayoutY(curve.outY[0]));
    for (int k = 1; k < samples; ++k)
        XorMeshSegment(LayoutX(curve.outX[k], originX), LayoutY(curve.outY[k]));
}

void DrawMeshCurves(const Mesh& mesh, int originX) {
    const int rows = mesh.rows, cols = mesh.cols;
    for (int c = 1; c <= cols - 2; ++c) DrawCurve(mesh, c, cols, rows, originX);
    for (int r = 1; r <= rows - 2; ++r) DrawCurve(mesh, r * cols, 1, cols, originX);
}

// The editable meshes while their dense forms are shown.
KeptMesh saved[2];

void DrawOverlay(const Mesh* mesh) {
    if (mesh == &meshSet.mesh1)
        DrawLeftMesh();
    else
        DrawRightMesh();
}

void WaitForButtons(bool down) {
    if (!platform::MouseDriverPresent()) return;  // no driver: no button will ever change
    do {
        pointer.buttons = ReadMouse(pointer.buttons);
    } while ((pointer.buttons != 0) != down);
}

}  // namespace

void DrawSplineCurves() {
    const float W = static_cast<float>(settings.workWidth);
    const float H = static_cast<float>(settings.workHeight);
    const bool zoomed = settings.zoomState != Both;
    panelScale.x = zoomed ? W / 620.0f : W / 300.0f;
    panelScale.y = zoomed ? H / 420.0f : H / 300.0f;
    if (settings.zoomState != RightOnly) DrawMeshCurves(meshSet.mesh1, 10);
    if (settings.zoomState != LeftOnly) DrawMeshCurves(meshSet.mesh2, zoomed ? 10 : 330);
    platform::GfxSetWriteMode(platform::WriteMode::Plain);
    SetPanelScaleForPanels();
}

void ShowSpline() {
    Mesh* meshes[2] = {nullptr, nullptr};
    int count = 0;
    if (settings.zoomState != RightOnly) meshes[count++] = &meshSet.mesh1;
    if (settings.zoomState != LeftOnly) meshes[count++] = &meshSet.mesh2;
    const bool full = settings.fullSplineDisplay != 0;

    HidePointer();
    for (int k = 0; k < count; ++k) DrawOverlay(meshes[k]);
    bool shown = true;
    if (!full) {
        DrawSplineCurves();
    } else {
        // Every block is written before any mesh is replaced, so a file that cannot be made
        // leaves both meshes untouched; the spline is then not shown.
        for (int k = 0; k < count && shown; ++k) shown = KeepMesh(saved[k], *meshes[k]);
        if (!shown) {
            for (int k = 0; k < count; ++k) DropKeptMesh(saved[k]);
        } else {
            for (int k = 0; k < count; ++k) {
                DensifyMesh(*meshes[k]);
                DrawOverlay(meshes[k]);
            }
        }
    }

    if (shown) {
        pointer.buttons = 0;
        WaitForButtons(true);
        if (!full) {
            DrawSplineCurves();
        } else {
            for (int k = 0; k < count; ++k) {
                DrawOverlay(meshes[k]);
                TakeBackMesh(saved[k], *meshes[k]);
            }
        }
    }
    for (int k = 0; k < count; ++k) DrawOverlay(meshes[k]);
    WaitForButtons(false);
    ShowPointer();
}
