// The mesh file decoder on arbitrary bytes. A file it accepts must encode back to the same
// bytes and scale to any working size without leaving it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "mesh/mesh_file_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MeshFileContents contents;
    if (DecodeMeshFile(data, size, contents) != MeshFileStatus::Ok) return 0;
    std::vector<uint8_t> again =
        EncodeMeshFile(contents.width, contents.height, contents.mesh1, contents.mesh2);
    if (again.size() != size || std::memcmp(again.data(), data, size) != 0) std::abort();
    static Mesh mesh1, mesh2;
    const int W = 1 + data[0] % 200, H = 1 + data[size - 1] % 200;
    ScaleMeshFile(contents, W, H, mesh1, mesh2);
    for (int i = 0; i < mesh1.rows * mesh1.cols; ++i)
        if (mesh1.points[i].x < 0 || mesh1.points[i].x > W || mesh2.points[i].y < 0 ||
            mesh2.points[i].y > H)
            std::abort();
    return 0;
}
