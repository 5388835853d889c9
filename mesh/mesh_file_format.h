// The mesh file: both meshes and the working size they were made at. Every field is a signed
// 16-bit little-endian integer: width, height, rows, cols, then one record per point, row by
// row, of mesh1 x, mesh1 y, mesh2 x, mesh2 y. No signature, no trailer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "mesh/mesh_model.h"

constexpr size_t kMeshFileHeaderBytes = 8;
constexpr size_t kMeshFileRecordBytes = 8;
// The largest file a mesh can give: 2500 points.
constexpr size_t kMeshFileMaxBytes = kMeshFileHeaderBytes + kMeshFileRecordBytes * kMeshCapacity;

enum class MeshFileStatus {
    Ok,
    TooShort,       // ends before its header or before the points its header announces
    BadRowsOrCols,  // rows or cols below 2
    TooManyPoints,  // rows x cols above 2500
    BadSize,        // width or height not positive
    TooLong,        // bytes after the announced points
    PointOutside,   // a point outside 0..width x 0..height
};

// A decoded file, unscaled: the meshes at the size the file was written at.
struct MeshFileContents {
    int16_t width = 0;
    int16_t height = 0;
    Mesh mesh1;
    Mesh mesh2;
};

// 8 + 8 x rows x cols.
size_t MeshFileBytes(int rows, int cols);

// Checks every byte and fills `out` only when the file is sound. Never prints, never ends the
// program, never reads past `size`.
MeshFileStatus DecodeMeshFile(const uint8_t* bytes, size_t size, MeshFileContents& out);
// A short reason for the user, e.g. "the file is too short".
const char* MeshFileReason(MeshFileStatus status);

// The file of mesh1 and mesh2 (with mesh1's rows and cols) made at W x H.
std::vector<uint8_t> EncodeMeshFile(int W, int H, const Mesh& mesh1, const Mesh& mesh2);

// The file's meshes scaled to W x H: every coordinate times W / width (H / height), truncated
// toward zero; a point on the file's border lands on the working border.
void ScaleMeshFile(const MeshFileContents& file, int W, int H, Mesh& mesh1, Mesh& mesh2);
