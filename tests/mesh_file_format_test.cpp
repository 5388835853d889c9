/*
 * Tests the mesh file's byte layout, its decoding and the scaling of its points to a working size.
 * Files are built by hand, byte by byte, for the refusal tests, so the decoder is not judged by
 * the encoder alone. Good bytes are then damaged in one spot at a time. The scaling tests skip the
 * bytes and fill MeshFileContents directly.
 */
#include "mesh/mesh_file_format.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Keeps the low 16 bits, low byte first: 320 becomes 40 01 and -1 becomes FF FF. Larger values
// wrap, which a caller must keep in mind when choosing sizes.
void Put(std::vector<uint8_t>& b, int v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>(v >> 8 & 0xFF));
}

// A file of rows x cols points, written field by field; point k of mesh1 is (k, 2k) clamped
// into the size, mesh2 mirrors it.
std::vector<uint8_t> File(int w, int h, int rows, int cols) {
    std::vector<uint8_t> b;
    for (int v : {w, h, rows, cols}) Put(b, v);
    // With a negative or zero count the product is not positive, so no record is written and the
    // file is a bare header. The decoder must then complain about the counts, not the length.
    for (int k = 0; k < rows * cols; ++k) {
        // The remainders keep x in 0 .. w and y in 0 .. h. The guards matter for h = -1, where h +
        // 1 would be a division by zero.
        int x = w > 0 ? k % (w + 1) : 0, y = h > 0 ? 2 * k % (h + 1) : 0;
        for (int v : {x, y, w - x, h - y}) Put(b, v);
    }
    return b;
}

// x and y differ by 2 in each point, so a swap of the two shows up. With step 0 the points are all
// (1, 3).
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
    // Skips the 8 header bytes and four records of 8 bytes, landing on byte 40: point 4, which is
    // row 1, column 1 of a 2 x 3 mesh.
    const uint8_t* r4 = bytes.data() + 8 + 8 * 4;
    const std::vector<uint8_t> record4 = {0x2C, 0x01, 0xFE, 0xFF, 0x02, 0x01, 7, 0};
    EXPECT_EQ(std::vector<uint8_t>(r4, r4 + 8), record4);
    const uint8_t* r1 = bytes.data() + 8 + 8;
    // Written column by column, record 1 would be point 3 with x = 4 instead.
    EXPECT_EQ(r1[0], 2);  // point (0, 1) of mesh1 is x = 2
    EXPECT_EQ(r1[2], 4);
    EXPECT_EQ(MeshFileBytes(2, 2), 40u);
}

TEST(MeshFileFormat, DecodeReadsBackWhatWasWritten) {
    // Different steps tell the two meshes apart. The last points are (56, 58) and (78, 80), inside
    // 100 x 90, as the decoder refuses points outside the size.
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
    // Overwrites one 16-bit field in a copy, leaving the caller's bytes as they were. Fields 0 to
    // 3 are mesh1 x, mesh1 y, mesh2 x, mesh2 y; record 8, field 2 sits at 8 + 64 + 4 = 76.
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
    // The bad counts and sizes come in files built to match their own headers, so the length is
    // not what is wrong. 41 x 61 is one point over 2500, and 256 x 256 = 65536 would be 0 in 16
    // bits and slip under the limit.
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
        // A marker that no case contains: if it survives, the decoder wrote nothing before
        // refusing. The 2 rows checked below are what a new mesh starts with.
        out.width = 77;
        EXPECT_EQ(DecodeMeshFile(c.bytes.data(), c.bytes.size(), out), c.status) << c.name;
        EXPECT_EQ(out.width, 77) << c.name << ": nothing is filled in";
        EXPECT_EQ(out.mesh1.rows, 2) << c.name;
    }
    MeshFileContents out;
    EXPECT_EQ(DecodeMeshFile(good.data(), good.size(), out), MeshFileStatus::Ok)
        << "the base of the table is sound";
    // Record 3 gets both limits at once, the counterpart of the refused 321 and 201 above.
    std::vector<uint8_t> edges = withPoint(withPoint(good, 3, 0, 320), 3, 1, 200);
    EXPECT_EQ(DecodeMeshFile(edges.data(), edges.size(), out), MeshFileStatus::Ok)
        << "x = width, y = height lie inside";
    std::vector<uint8_t> full = File(50, 50, 50, 50);
    EXPECT_EQ(DecodeMeshFile(full.data(), full.size(), out), MeshFileStatus::Ok) << "2500 points";
}

TEST(MeshFileFormat, ScalingTruncatesEachCoordinate) {
    MeshFileContents file;
    file.width = 320;
    file.height = 200;
    file.mesh1 = Grid(2, 2, 0);
    file.mesh2 = Grid(2, 2, 0);
    file.mesh1.points[0] = {3, 199};
    file.mesh1.points[3] = {320, 200};
    file.mesh2.points[1] = {319, 1};
    // Halving takes 3 to 1.5 and so 1, 199 to 99, 319 to 159 and 1 to 0. At 7/10, 199 gives 139.3
    // and so 139, while 320 must give exactly 224 and not 223.
    const struct {
        const char* name;
        int W, H;
        MeshPoint m1p0, m1p3, m2p1;
    } cases[] = {
        {"same size", 320, 200, {3, 199}, {320, 200}, {319, 1}},
        {"halved", 160, 100, {1, 99}, {160, 100}, {159, 0}},
        // 7/10 lies between two single-precision numbers; the border stays whole all the same.
        {"ratio with no exact float", 224, 140, {2, 139}, {224, 140}, {223, 0}},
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
}

// A point on the file's border lands on the working border whatever the two sizes, and no
// coordinate loses a pixel to a ratio that a float cannot hold.
TEST(MeshFileFormat, ScalingKeepsTheBorderOnTheBorder) {
    // Covers shrinking, growing and a jump from 3 to 32000, near the top of 16 bits, where 3 x
    // 32000 no longer fits in 16 bits.
    const struct {
        int w0, h0, W, H;
    } sizes[] = {
        {320, 200, 97, 61}, {1000, 625, 640, 400}, {320, 200, 160, 100}, {10, 10, 7, 7},
        {97, 61, 320, 200}, {640, 480, 1023, 767}, {3, 3, 32000, 32000},
    };
    for (const auto& s : sizes) {
        MeshFileContents file;
        file.width = static_cast<int16_t>(s.w0);
        file.height = static_cast<int16_t>(s.h0);
        // Five by five points: the border, and inner points at thirds of the size.
        for (Mesh* m : {&file.mesh1, &file.mesh2}) {
            // For 320 x 200 the columns stand at x = 0, 80, 160, 240 and 320; column 4 is always
            // the full width, so the outer points lie exactly on the border.
            m->rows = m->cols = 5;
            for (int r = 0; r < 5; ++r)
                for (int c = 0; c < 5; ++c)
                    m->points[r * 5 + c] = {static_cast<int16_t>(s.w0 * c / 4),
                                            static_cast<int16_t>(s.h0 * r / 4)};
        }
        Mesh m1, m2;
        ScaleMeshFile(file, s.W, s.H, m1, m2);
        const std::string name = std::to_string(s.w0) + "x" + std::to_string(s.h0) + " at " +
                                 std::to_string(s.W) + "x" + std::to_string(s.H);
        for (const Mesh* m : {&m1, &m2}) {
            for (int r = 0; r < 5; ++r) {
                EXPECT_EQ(m->points[r * 5].x, 0) << name << " row " << r;
                EXPECT_EQ(m->points[r * 5 + 4].x, s.W) << name << " row " << r;
            }
            for (int c = 0; c < 5; ++c) {
                EXPECT_EQ(m->points[c].y, 0) << name << " column " << c;
                EXPECT_EQ(m->points[20 + c].y, s.H) << name << " column " << c;
            }
            // x0 x W / w0 in exact arithmetic, truncated: (x0 x W - x x w0) lies in 0 .. w0 - 1.
            for (int k = 0; k < 25; ++k) {
                const long long x0 = file.mesh1.points[k].x, y0 = file.mesh1.points[k].y;
                // The remainder of the division, checked without floating point. From 320 to 97,
                // x0 = 80 gives 24.25, stored as 24, and 7760 - 7680 = 80 lies in 0 .. 319. A
                // negative value means rounding up, and w0 or more means a lost pixel.
                const long long ex = x0 * s.W - m->points[k].x * static_cast<long long>(s.w0);
                const long long ey = y0 * s.H - m->points[k].y * static_cast<long long>(s.h0);
                EXPECT_TRUE(ex >= 0 && ex < s.w0) << name << " point " << k << " x";
                EXPECT_TRUE(ey >= 0 && ey < s.h0) << name << " point " << k << " y";
            }
        }
    }
}
