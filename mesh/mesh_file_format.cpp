/*
 * Turns a pair of meshes into a flat byte block and back, and rescales a decoded pair to another
 * working size. Decoding checks everything in a first pass and writes in a second, so a refused
 * file leaves the caller's contents as they were. Coordinates keep the file's own size until
 * ScaleMeshFile, which divides by the width and height that decoding has proved positive.
 */
#include "mesh/mesh_file_format.h"

namespace {

int16_t ReadInt16(const uint8_t* p) {
    // Joined byte by byte, so neither alignment nor the host's byte order matters. The cast
    // restores the sign: FF FF gives 65535, then -1.
    return static_cast<int16_t>(p[0] | p[1] << 8);
}

// Keeps the low 16 bits of v, low byte first: 300 becomes 2C 01.
void PutInt16(std::vector<uint8_t>& out, int v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8 & 0xFF));
}

bool Inside(int x, int y, int width, int height) {
    // Both borders count as inside: a point at x = width is valid, and the default mesh puts its
    // last column there.
    return x >= 0 && x <= width && y >= 0 && y <= height;
}

// v x to / from, truncated toward zero, in whole numbers. A single-precision ratio such as
// 97 / 320 rounds low, and its product with the file's width then lands one pixel inside the
// border, leaving the last column of every frame unwarped; the exact quotient keeps a border
// point on the border and agrees with the ratio wherever that is exact (halving, doubling).
int16_t Scaled(int16_t v, int to, int from) {
    // The product is formed in 64 bits before dividing: 100 taken from width 320 to 500 is 50000 /
    // 320 = 156.25, stored as 156.
    return static_cast<int16_t>(static_cast<int64_t>(v) * to / from);
}

}  // namespace

size_t MeshFileBytes(int rows, int cols) {
    return kMeshFileHeaderBytes +
           kMeshFileRecordBytes * static_cast<size_t>(rows) * static_cast<size_t>(cols);
}

MeshFileStatus DecodeMeshFile(const uint8_t* bytes, size_t size, MeshFileContents& out) {
    if (bytes == nullptr || size < kMeshFileHeaderBytes) return MeshFileStatus::TooShort;
    int width = ReadInt16(bytes);
    int height = ReadInt16(bytes + 2);
    int rows = ReadInt16(bytes + 4);
    int cols = ReadInt16(bytes + 6);
    if (rows < 2 || cols < 2) return MeshFileStatus::BadRowsOrCols;
    // Two positive 16-bit values multiply without overflowing int. This limit also keeps every
    // index k below the capacity of the point arrays.
    if (rows * cols > kMeshCapacity) return MeshFileStatus::TooManyPoints;
    if (width <= 0 || height <= 0) return MeshFileStatus::BadSize;
    // A 2 x 2 mesh needs 8 + 8 x 4 = 40 bytes, and the size must match exactly. Once it does, the
    // record reads below stay within the buffer.
    size_t expected = MeshFileBytes(rows, cols);
    if (size < expected) return MeshFileStatus::TooShort;
    if (size > expected) return MeshFileStatus::TooLong;
    int n = rows * cols;
    for (int k = 0; k < n; ++k) {
        const uint8_t* r =
            bytes + kMeshFileHeaderBytes + kMeshFileRecordBytes * static_cast<size_t>(k);
        if (!Inside(ReadInt16(r), ReadInt16(r + 2), width, height) ||
            !Inside(ReadInt16(r + 4), ReadInt16(r + 6), width, height))
            return MeshFileStatus::PointOutside;
    }
    out.width = static_cast<int16_t>(width);
    out.height = static_cast<int16_t>(height);
    for (Mesh* m : {&out.mesh1, &out.mesh2}) {
        m->rows = static_cast<int16_t>(rows);
        m->cols = static_cast<int16_t>(cols);
    }
    for (int k = 0; k < n; ++k) {
        const uint8_t* r =
            bytes + kMeshFileHeaderBytes + kMeshFileRecordBytes * static_cast<size_t>(k);
        out.mesh1.points[k] = MeshPoint{ReadInt16(r), ReadInt16(r + 2)};
        out.mesh2.points[k] = MeshPoint{ReadInt16(r + 4), ReadInt16(r + 6)};
    }
    return MeshFileStatus::Ok;
}

const char* MeshFileReason(MeshFileStatus status) {
    switch (status) {
        case MeshFileStatus::Ok:
            return "no fault";
        case MeshFileStatus::TooShort:
            return "the file is too short";
        case MeshFileStatus::BadRowsOrCols:
            return "fewer than 2 rows or columns";
        case MeshFileStatus::TooManyPoints:
            return "more than 2500 points";
        case MeshFileStatus::BadSize:
            return "width or height not positive";
        case MeshFileStatus::TooLong:
            return "the file is too long";
        case MeshFileStatus::PointOutside:
            return "a point lies outside the image";
    }
    return "unknown fault";
}

std::vector<uint8_t> EncodeMeshFile(int W, int H, const Mesh& mesh1, const Mesh& mesh2) {
    std::vector<uint8_t> out;
    int rows = mesh1.rows, cols = mesh1.cols;
    out.reserve(MeshFileBytes(rows, cols));
    PutInt16(out, W);
    PutInt16(out, H);
    PutInt16(out, rows);
    PutInt16(out, cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            // One index serves both meshes, so mesh2 must share mesh1's column count for a record
            // to hold matching points.
            const int k = r * cols + c;
            PutInt16(out, mesh1.points[k].x);
            PutInt16(out, mesh1.points[k].y);
            PutInt16(out, mesh2.points[k].x);
            PutInt16(out, mesh2.points[k].y);
        }
    return out;
}

void ScaleMeshFile(const MeshFileContents& file, int W, int H, Mesh& mesh1, Mesh& mesh2) {
    // The count comes from the file's mesh1 alone; decoding gives both meshes the same rows and
    // cols.
    const int n = file.mesh1.rows * file.mesh1.cols;
    for (Mesh* m : {&mesh1, &mesh2}) {
        m->rows = file.mesh1.rows;
        m->cols = file.mesh1.cols;
    }
    for (int k = 0; k < n; ++k) {
        mesh1.points[k] = MeshPoint{Scaled(file.mesh1.points[k].x, W, file.width),
                                    Scaled(file.mesh1.points[k].y, H, file.height)};
        mesh2.points[k] = MeshPoint{Scaled(file.mesh2.points[k].x, W, file.width),
                                    Scaled(file.mesh2.points[k].y, H, file.height)};
    }
}
