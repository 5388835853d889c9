/*
 * Owns the global meshSet and its basic operations: the starting grid, copying, swapping,
 * in-between meshes and the stack of inserted lines. frameMesh is both the result of interpolation
 * and the scratch space of a swap, so a swap overwrites a built frame mesh.
 */
#include "mesh/mesh_model.h"

#include <cstring>

#include "base/settings.h"

MeshSet meshSet;

namespace {

void SetDefault(Mesh& mesh) {
    mesh.rows = 2;
    mesh.cols = 2;
    const int w = settings.workWidth;
    const int h = settings.workHeight;
    for (int r = 0; r < mesh.rows; ++r) {
        for (int c = 0; c < mesh.cols; ++c) {
            MeshPoint& p = mesh.points[r * mesh.cols + c];
            // With two columns the step is the full width, so the last column sits at x = w, not w
            // - 1.
            p.x = static_cast<int16_t>(c * (w / (mesh.cols - 1)));
            p.y = static_cast<int16_t>(r * (h / (mesh.rows - 1)));
        }
    }
}

// The generated frame truncates the whole sum, the preview only the product; the two differ by
// one pixel where the product is negative and not whole.
template <bool kPreview>
int16_t Between(int16_t from, int16_t to, double d) {
    // From 10 to 7 at d = 0.5 the product is -1.5: the preview gives 10 - 1 = 9, the frame
    // truncates 8.5 to 8.
    const int16_t difference = static_cast<int16_t>(to - from);
    if constexpr (kPreview)
        return static_cast<int16_t>(from + static_cast<int>(difference * d));
    else
        return static_cast<int16_t>(from + difference * d);
}

template <bool kPreview>
void BuildBetween(double d) {
    const Mesh& m1 = meshSet.mesh1;
    const Mesh& m2 = meshSet.mesh2;
    Mesh& out = meshSet.frameMesh;
    const int count = m1.rows * m1.cols;
    for (int p = 0; p < count && p < kMeshCapacity; ++p) {
        out.points[p].x = Between<kPreview>(m1.points[p].x, m2.points[p].x, d);
        out.points[p].y = Between<kPreview>(m1.points[p].y, m2.points[p].y, d);
    }
    out.rows = m1.rows;
    out.cols = m1.cols;
}

}  // namespace

// Leaves the line history and placed-point flags alone; ClearHistory is a separate call.
void ResetMeshes() {
    SetDefault(meshSet.mesh1);
    SetDefault(meshSet.mesh2);
}

void CopyMesh(Mesh& destination, const Mesh& source) {
    // memcpy must not be given overlapping blocks, hence the test for copying a mesh onto itself.
    if (&destination != &source) std::memcpy(&destination, &source, sizeof(Mesh));
}

void SwapMeshes() {
    CopyMesh(meshSet.frameMesh, meshSet.mesh1);
    CopyMesh(meshSet.mesh1, meshSet.mesh2);
    CopyMesh(meshSet.mesh2, meshSet.frameMesh);
}

void BuildFrameMesh(double d) {
    BuildBetween<false>(d);
}
void BuildPreviewFrameMesh(double d) {
    BuildBetween<true>(d);
}

void PushLine(int16_t kind, int16_t index) {
    LineHistory& h = meshSet.history;
    if (h.top + 1 >= kHistoryCapacity) return;  // cannot happen while the meshes hold 2500 points
    ++h.top;
    h.kind[h.top] = kind;
    h.index[h.top] = index;
}

void PopLine() {
    if (meshSet.history.top >= 0) --meshSet.history.top;
}

void ClearHistory() {
    // Old entries stay in the arrays; -1 marks the stack empty, and the next push writes entry 0.
    meshSet.history.top = -1;
}
