#include "mesh/mesh_file_format.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

void Put(std::vector<uint8_t>& b, int v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>(v >> 8 & 0xFF));
}

// A file of rows x cols points, written field by field; point k of mesh1 is (k, 2k) clamped
// into the size, mesh2 mirrors it.
std::vector<uint8_t> File(int w, int h, int rows, int cols) {
    std::vector<uint8_t> b;
    for (int v : {w, h, rows, cols}) Put(b, v);
    for (int k = 0; k < rows * cols; ++k) {
        int x = w > 0 ? k % (w + 1) : 0, y = h > 0 ? 2 * k % (h + 1) : 0;
        for (int v : {x, y, w - x, h - y}) Put(b, v);
    }
    return b;
}

Mesh Grid(int rows, int cols, int step) {
    Mesh m;
    m.rows = static_cast<int16_t>(rows);
    m.cols = static_cast<int16_t>(cols);
    for (int k = 0; k < rows * cols; ++k)
        m.points[k] = {static_cast<int16_t>(k * step + 1), static_cast<int16_t>(k * step + 3)};
    return m;
}

}  // namespace

TEST(MeshFileFormat, LayoutIsLittleEndianRowByRowBothMeshesPerPoint) {
    Mesh a = Grid(2, 3, 1), b = Grid(2, 3, 1);
    a.points[4] = {300, -2};  // -2: both bytes of a negative value
    b.points[4] = {258, 7};
    std::vector<uint8_t> bytes = EncodeMeshFile(320, 200, a, b);
    ASSERT_EQ(bytes.size(), 8u + 8u * 6u);
    const std::vector<uint8_t> header = {0x40, 0x01, 0xC8, 0x00, 2, 0, 3, 0};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8), header);
    const uint8_t* r4 = bytes.data() + 8 + 8 * 4;
    const std::vector<uint8_t> record4 = {0x2C, 0x01, 0xFE, 0xFF, 0x02, 0x01, 7, 0};
    EXPECT_EQ(std::vector<uint8_t>(r4, r4 + 8), record4);
    const uint8_t* r1 = bytes.data() + 8 + 8;
    EXPECT_EQ(r1[0], 2);  // point (0, 1) of mesh1 is x = 2
    EXPECT_EQ(r1[2], 4);
    EXPECT_EQ(MeshFileBytes(2, 2), 40u);
}

TEST(MeshFileFormat, DecodeReadsBackWhatWasWritten) {
    Mesh a = Grid(3, 4, 5), b = Grid(3, 4, 7);
    std::vector<uint8_t> bytes = EncodeMeshFile(100, 90, a, b);
    MeshFileContents c;
    ASSERT_EQ(DecodeMeshFile(bytes.data(), bytes.size(), c), MeshFileStatus::Ok);
    EXPECT_EQ(c.width, 100);
    EXPECT_EQ(c.height, 90);
    ASSERT_EQ(c.mesh1.rows, 3);
    ASSERT_EQ(c.mesh2.cols, 4);
    for (int k = 0; k < 12; ++k) {
        EXPECT_EQ(c.mesh1.points[k].x, a.points[k].x) << k;
        EXPECT_EQ(c.mesh1.points[k].y, a.points[k].y) << k;
        EXPECT_EQ(c.mesh2.points[k].x, b.points[k].x) << k;
        EXPECT_EQ(c.mesh2.points[k].y, b.points[k].y) << k;
    }
}

TEST(MeshFileFormat, DamagedFilesAreRefusedWithTheirReason) {
    auto withPoint = [](std::vector<uint8_t> b, int record, int field, int v) {
        size_t at = 8 + 8 * static_cast<size_t>(record) + 2 * static_cast<size_t>(field);
        b[at] = static_cast<uint8_t>(v & 0xFF);
        b[at + 1] = static_cast<uint8_t>(v >> 8 & 0xFF);
        return b;
    };
    std::vector<uint8_t> good = File(320, 200, 3, 3);
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    std::vector<uint8_t> shorter(good.begin(), good.end() - 1);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        MeshFileStatus status;
    } cases[] = {
        {"empty", {}, MeshFileStatus::TooShort},
        {"half a header", {0x40, 0x01, 0xC8}, MeshFileStatus::TooShort},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 8),
         MeshFileStatus::TooShort},
        {"one byte short", shorter, MeshFileStatus::TooShort},
        {"one byte long", longer, MeshFileStatus::TooLong},
        {"rows 1", File(320, 200, 1, 3), MeshFileStatus::BadRowsOrCols},
        {"cols 0", File(320, 200, 3, 0), MeshFileStatus::BadRowsOrCols},
        {"rows negative", File(320, 200, -5, 3), MeshFileStatus::BadRowsOrCols},
        {"2501 points", File(320, 200, 41, 61), MeshFileStatus::TooManyPoints},
        {"rows x cols wraps 16 bits", File(320, 200, 256, 256), MeshFileStatus::TooManyPoints},
        {"width 0", File(0, 200, 2, 2), MeshFileStatus::BadSize},
        {"height negative", File(320, -1, 2, 2), MeshFileStatus::BadSize},
        {"mesh1 x past width", withPoint(good, 4, 0, 321), MeshFileStatus::PointOutside},
        {"mesh1 y negative", withPoint(good, 0, 1, -1), MeshFileStatus::PointOutside},
        {"mesh2 x negative", withPoint(good, 8, 2, -32768), MeshFileStatus::PointOutside},
        {"mesh2 y past height", withPoint(good, 2, 3, 201), MeshFileStatus::PointOutside},
    };
    for (const auto& c : cases) {
        MeshFileContents out;
        out.width = 77;
        EXPECT_EQ(DecodeMeshFile(c.bytes.data(), c.bytes.size(), out), c.status) << c.name;
        EXPECT_EQ(out.width, 77) << c.name << ": nothing is filled in";
        EXPECT_EQ(out.mesh1.rows, 2) << c.name;
    }
    MeshFileContents out;
    EXPECT_EQ(DecodeMeshFile(good.data(), good.size(), out), MeshFileStatus::Ok)
        << "the base of the table is sound";
    std::vector<uint8_t> edges = withPoint(withPoint(good, 3, 0, 320), 3, 1, 200);
    EXPECT_EQ(DecodeMeshFile(edges.data(), edges.size(), out), MeshFileStatus::Ok)
        << "x = width, y = height lie inside";
    std::vector<uint8_t> full = File(50, 50, 50, 50);
    EXPECT_EQ(DecodeMeshFile(full.data(), full.size(), out), MeshFileStatus::Ok) << "2500 points";
}

TEST(MeshFileFormat, ScalingUsesSinglePrecisionFactorsAndTruncates) {
    MeshFileContents file;
    file.width = 320;
    file.height = 200;
    file.mesh1 = Grid(2, 2, 0);
    file.mesh2 = Grid(2, 2, 0);
    file.mesh1.points[0] = {3, 199};
    file.mesh1.points[3] = {320, 200};
    file.mesh2.points[1] = {319, 1};
    const struct {
        const char* name;
        int W, H;
        MeshPoint m1p0, m1p3, m2p1;
    } cases[] = {
        {"same size", 320, 200, {3, 199}, {320, 200}, {319, 1}},
        {"halved", 160, 100, {1, 99}, {160, 100}, {159, 0}},
        // 7/10 in single precision lies below 0.7: 320 x 0.7f is 223.99999..., truncated to 223.
        {"factor below its decimal", 224, 140, {2, 139}, {223, 139}, {223, 0}},
        {"doubled", 640, 400, {6, 398}, {640, 400}, {638, 2}},
    };
    for (const auto& c : cases) {
        Mesh m1, m2;
        ScaleMeshFile(file, c.W, c.H, m1, m2);
        EXPECT_EQ(m1.rows, 2) << c.name;
        EXPECT_EQ(m2.cols, 2) << c.name;
        EXPECT_EQ(m1.points[0].x, c.m1p0.x) << c.name;
        EXPECT_EQ(m1.points[0].y, c.m1p0.y) << c.name;
        EXPECT_EQ(m1.points[3].x, c.m1p3.x) << c.name;
        EXPECT_EQ(m1.points[3].y, c.m1p3.y) << c.name;
        EXPECT_EQ(m2.points[1].x, c.m2p1.x) << c.name;
        EXPECT_EQ(m2.points[1].y, c.m2p1.y) << c.name;
    }
    MeshFileContents tenths;
    tenths.width = 10;
    tenths.height = 10;
    tenths.mesh1.points[1] = {10, 10};
    Mesh m1, m2;
    ScaleMeshFile(tenths, 7, 7, m1, m2);
    EXPECT_EQ(m1.points[1].x, 6) << "10 x float(0.7) = 6.99999988..., truncated";
}
