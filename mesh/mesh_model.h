// The two meshes of control points, the in-between frame mesh and the history of inserted lines.
#pragma once

#include <cstdint>

constexpr int kMeshCapacity = 2500;
constexpr int kMeshBlockBytes = 10004;  // rows, cols, 2500 points: the record as one block
constexpr int kHistoryCapacity = 2048;

struct MeshPoint {
    int16_t x = 0;  // 0 .. W, both ends included
    int16_t y = 0;  // 0 .. H
};

struct Mesh {
    int16_t rows = 2;
    int16_t cols = 2;
    MeshPoint points[kMeshCapacity] = {};  // point (r, c) is entry r x cols + c
};
static_assert(sizeof(Mesh) == kMeshBlockBytes, "a mesh is moved as one 10004-byte block");

struct LineHistory {
    int16_t top = -1;                      // newest entry, -1 when empty
    int16_t kind[kHistoryCapacity] = {};   // 1 a column was inserted, 0 a row
    int16_t index[kHistoryCapacity] = {};  // its index after the insertion
};

// Which points of mesh2 the user put in place by hand (dragged or nudged) since the last New,
// Load or automatic fill, indexed as the mesh's points; the automatic fill keeps them as anchors.
struct PlacedPoints {
    uint8_t mesh2[kMeshCapacity] = {};
};

struct MeshSet {
    Mesh mesh1;
    Mesh mesh2;
    Mesh frameMesh;  // indexed with the rows and cols of mesh1
    LineHistory history;
    PlacedPoints placed;
};

extern MeshSet meshSet;

void ResetMeshes();
void CopyMesh(Mesh& destination, const Mesh& source);
void SwapMeshes();
void BuildFrameMesh(double d);
void BuildPreviewFrameMesh(double d);
void PushLine(int16_t kind, int16_t index);
void PopLine();
void ClearHistory();
