// The preview's grey copies, its 16-bit span writer and its blend, against the arithmetic
// worked out independently here.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mesh/mesh_model.h"
#include "morph/mesh_warp.h"
#include "morph/preview_frames.h"
#include "store_fixture.h"

namespace {

struct PreviewBuffers {
    std::vector<uint8_t> blocks[4];
    PreviewBuffers() {
        uint8_t** images[4] = {&previewImages.sourceLeft, &previewImages.sourceRight,
                               &previewImages.warpLeft, &previewImages.warpRight};
        for (int k = 0; k < 4; ++k) {
            blocks[k].assign(kPreviewBlockBytes, 0);
            *images[k] = blocks[k].data();
        }
        FillPreviewRowStart();
    }
    ~PreviewBuffers() { previewImages = PreviewImages{}; }
};

// Level of a pure grey pixel as the worked numbers give it: 63/255 in single precision.
int ExpectedLevel(int grey) {
    int level = static_cast<int>(static_cast<float>(grey) * 0.24705882f);
    return level == 15 ? 14 : level;
}

}  // namespace

TEST(PreviewFrames, GreyLevels) {
    const struct {
        uint8_t blue, green, red;
        int level;
    } cases[] = {
        {255, 255, 255, 63},  // the constant is slightly above 63/255
        {0, 0, 0, 0},
        {61, 61, 61, 14},
        {62, 62, 62, 14},
        {63, 63, 63, 14},
        {64, 64, 64, 14},
        {60, 60, 60, 14},
        {65, 65, 65, 16},
        {57, 57, 57, 14},
        {56, 56, 56, 13},
        // red weighs 30, green 59, blue 11: (30 x 200 + 59 x 0 + 11 x 0) / 100 = 60 -> 14
        {0, 0, 200, 14},
        {200, 0, 0, 5},
        {0, 200, 0, 29},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PreviewLevel(c.blue, c.green, c.red), c.level)
            << "bgr " << int(c.blue) << "," << int(c.green) << "," << int(c.red);
}

TEST(PreviewFrames, MeshScalingKeepsTheBorderInside) {
    FreshAllocatedStore(320, 200, true);
    EXPECT_NEAR(PreviewScaleX(320), 0.5f, 1e-6);
    EXPECT_NEAR(PreviewScaleY(200), 0.5f, 1e-6);
    const struct {
        int w, h;
        int16_t x, y, sx, sy;
    } cases[] = {
        {320, 200, 320, 200, 159, 99},  // x = W gives 159, not 160
        {320, 200, 0, 0, 0, 0},          {320, 200, 201, 101, 100, 50},
        {1024, 768, 1024, 768, 159, 99}, {1024, 768, 513, 385, 80, 50},
        {97, 61, 97, 61, 159, 99},
    };
    for (const auto& c : cases) {
        Mesh m;
        meshSet.mesh1 = Mesh{};
        m.points[3] = MeshPoint{c.x, c.y};  // point (1, 1) of a 2 x 2 mesh
        ScaleMeshForPreview(m, c.w, c.h);
        EXPECT_EQ(m.points[3].x, c.sx) << c.w << "x" << c.h << " x " << c.x;
        EXPECT_EQ(m.points[3].y, c.sy) << c.w << "x" << c.h << " y " << c.y;
    }
}

// At 320 x 200, preview pixel i of row k comes from source pixel 2i of row 2k, for the left
// and (from the RGB rows after H) the right image.
TEST(PreviewFrames, GreyCopiesAt320x200) {
    FreshAllocatedStore(320, 200, true);
    PreviewBuffers buffers;
    std::vector<uint8_t> row(3 * 320);
    auto pixel = [](int slot, int x, int y, int c) {
        return static_cast<uint8_t>((x * (3 + c) + y * (5 + 2 * c) + 91 * slot) & 255);
    };
    for (int slot = 0; slot < 2; ++slot)
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x)
                for (int c = 0; c < 3; ++c) row[3 * x + c] = pixel(slot, x, y, c);
            WriteRgbRow(row.data(), 0, slot * 200 + y, 320);
        }
    FillPreviewSource(previewImages.sourceLeft, SlotLeft, 320, 200);
    FillPreviewSource(previewImages.sourceRight, SlotRight, 320, 200);
    const uint8_t* images[2] = {previewImages.sourceLeft, previewImages.sourceRight};
    for (int slot = 0; slot < 2; ++slot)
        for (int k = 0; k < 100; ++k)
            for (int i = 0; i < 160; ++i) {
                const int b = pixel(slot, 2 * i, 2 * k, 0), g = pixel(slot, 2 * i, 2 * k, 1),
                          r = pixel(slot, 2 * i, 2 * k, 2);
                const int expected = ExpectedLevel((30 * r + 59 * g + 11 * b) / 100);
                ASSERT_EQ(images[slot][160 * k + i], expected)
                    << "slot " << slot << " pixel " << i << "," << k;
            }
}

// The span writer's 16-bit fixed point, worked out by hand for maps where 32 bits would give
// another answer, its right end, its skipped rows and its stop at a source index outside.
TEST(PreviewFrames, SpanWriterArithmetic) {
    PreviewBuffers buffers;
    for (int i = 0; i < kPreviewBytes; ++i)
        previewImages.sourceLeft[i] = static_cast<uint8_t>(i % 251 + 1);
    const uint8_t* src = previewImages.sourceLeft;
    uint8_t* dst = previewImages.warpLeft;
    warpSource = 0;

    struct Case {
        const char* name;
        int16_t xl, xr, y;
        AffineMap map;
        std::vector<std::pair<int, int>> written;  // destination index, value
        int untouchedFrom;                         // first destination index left alone
    };
    AffineMap identity{1, 0, 0, 0, 1, 0};
    AffineMap shifted = identity;
    shifted.uc = 400;  // U = 100 x + 40000, beyond 32767: the 16-bit sum wraps to 100 x - 25536
    AffineMap steep{0, 0, 0, 0, 0, 0};
    steep.ux = 400;  // DU = 40000 -> -25536 in 16 bits
    const Case cases[] = {
        {"one pixel when xl = xr",
         7,
         7,
         3,
         identity,
         {{3 * 160 + 7, src[3 * 160 + 7]}},
         3 * 160 + 8},
        {"the right end is included",
         10,
         12,
         0,
         identity,
         {{10, src[10]}, {11, src[11]}, {12, src[12]}},
         13},
        // x = 2, y = 2: U = 200 + 40000 wraps to -25336, u = -253; index 320 - 253 = 67.
        {"RU wraps in 16 bits",
         2,
         3,
         2,
         shifted,
         {{2 * 160 + 2, src[67]}, {2 * 160 + 3, src[68]}},
         2 * 160 + 4},
        // x = 1: U = -25536, u = -255, index -255 below 0: black, and the span ends.
        {"DU wraps and the span stops at a negative index", 1, 5, 0, steep, {{1, 0}}, 2},
        // Row 99 with xr = 160: 15840 + 160 is beyond 15999, the whole span is skipped.
        {"a span past the image is skipped", 150, 160, 99, identity, {}, 99 * 160 + 150},
    };
    for (const Case& c : cases) {
        std::memset(dst, 0xAA, kPreviewBlockBytes);
        WritePreviewSpan(c.xl, c.xr, c.y, c.map);
        for (const auto& [index, value] : c.written)
            EXPECT_EQ(dst[index], value) << c.name << " at " << index;
        EXPECT_EQ(dst[c.untouchedFrom], 0xAA) << c.name;
        const int first = c.y * 160 + c.xl;
        if (c.written.empty()) {
            EXPECT_EQ(dst[first], 0xAA) << c.name;
        }
    }
}

TEST(PreviewFrames, BlendWeightsAndTheCursorWhite) {
    PreviewBuffers buffers;
    std::vector<uint8_t> out(kPreviewBytes);
    const struct {
        const char* name;
        uint8_t left, right;
        int16_t a, b;
        bool warpOnly;
        uint8_t expected;
    } cases[] = {
        {"halves truncate separately", 63, 0, 50, 50, false, 31},
        {"63 and 63 at 50/50", 63, 63, 50, 50, false, 62},
        {"a blend of 15 is stored as 14", 20, 10, 50, 50, false, 14},
        {"16 stays", 20, 12, 50, 50, false, 16},
        {"right weight alone", 7, 40, 0, 100, false, 40},
        {"warp mode copies the left image", 33, 60, 0, 100, true, 33},
    };
    for (const auto& c : cases) {
        std::memset(previewImages.warpLeft, c.left, kPreviewBytes);
        std::memset(previewImages.warpRight, c.right, kPreviewBytes);
        BlendPreviewFrame(out.data(), c.a, c.b, c.warpOnly);
        EXPECT_EQ(out[0], c.expected) << c.name;
        EXPECT_EQ(out[kPreviewBytes - 1], c.expected) << c.name;
    }
}
