#include "morph/preview_frames.h"

#include <cstring>
#include <vector>

#include "base/settings.h"
#include "image/image_store.h"

PreviewImages previewImages;
int16_t previewRowStart[kPreviewWidth] = {};

namespace {

int16_t Low16(int32_t v) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v)));
}

// Row starts past the table's 160 entries continue its rule, so a far-off row is caught by
// the index checks instead of reading beyond the table.
int32_t RowStart(int row) {
    return row >= 0 && row < kPreviewWidth ? previewRowStart[row] : kPreviewWidth * row;
}

}  // namespace

// The quotient is taken in double and stored in single precision. At some sizes (1024, 768)
// the stored factor is exactly 160 / W even so, and a point on the border would land one past
// the preview's last column or row, where the span writer spills into the next row; such
// points are kept on the last one.
float PreviewScaleX(int w) {
    return static_cast<float>(160 / (w + 0.00001));
}
float PreviewScaleY(int h) {
    return static_cast<float>(100 / (h + 0.00001));
}

void ScaleMeshForPreview(Mesh& mesh, int w, int h) {
    const float xs = PreviewScaleX(w);
    const float ys = PreviewScaleY(h);
    const int rows = meshSet.mesh1.rows;
    const int cols = meshSet.mesh1.cols;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            MeshPoint& p = mesh.points[r * cols + c];
            const int32_t x = static_cast<int32_t>(p.x * static_cast<double>(xs));
            const int32_t y = static_cast<int32_t>(p.y * static_cast<double>(ys));
            p.x = static_cast<int16_t>(x < kPreviewWidth ? x : kPreviewWidth - 1);
            p.y = static_cast<int16_t>(y < kPreviewHeight ? y : kPreviewHeight - 1);
        }
}

void FillPreviewRowStart() {
    for (int i = 0; i < kPreviewWidth; ++i)
        previewRowStart[i] = static_cast<int16_t>(kPreviewWidth * i);
}

uint8_t PreviewLevel(uint8_t blue, uint8_t green, uint8_t red) {
    const int grey = (30 * red + 59 * green + 11 * blue) / 100;
    // 63/255 as the single-precision constant it was written as: 255 still gives 63.
    int level = static_cast<int>(static_cast<float>(grey) * 0.24705882f);
    // 15 is the mouse cursor's white in the preview palette; the picture never uses it.
    if (level == 15) level = 14;
    return static_cast<uint8_t>(level);
}

void FillPreviewSource(uint8_t* image, int slot, int w, int h) {
    static std::vector<uint8_t> row;
    row.resize(3 * static_cast<size_t>(w > 0 ? w : 1));
    const int32_t s = (static_cast<int32_t>(w) * 100) / 160;
    for (int k = 0; k < kPreviewHeight; ++k) {
        const int source = static_cast<int>(h * 0.01 * k) + (slot == SlotRight ? h : 0);
        ReadRgbRow(row.data(), 0, source, w);
        uint8_t* out = image + kPreviewWidth * k;
        for (int i = 0; i < kPreviewWidth; ++i) {
            const uint8_t* p = row.data() + 3 * static_cast<size_t>((i * s) / 100);
            out[i] = PreviewLevel(p[0], p[1], p[2]);
        }
    }
}

void WritePreviewSpan(int16_t xl, int16_t xr, int16_t y, const AffineMap& map) {
    const uint8_t* source = warpSource == 0 ? previewImages.sourceLeft : previewImages.sourceRight;
    uint8_t* target = warpSource == 0 ? previewImages.warpLeft : previewImages.warpRight;
    const int32_t rowStart = RowStart(y);
    if (rowStart + xr > kPreviewBytes - 1) return;
    if (rowStart + xl < 0) return;  // no row above the image
    // A degenerate triangle's saturated terms give garbage 16-bit parts either way.
    const int16_t ru =
        Low16(TruncToInt(100 * map.uy * static_cast<float>(y)) + TruncToInt(100 * map.uc));
    const int16_t rv =
        Low16(TruncToInt(100 * map.vy * static_cast<float>(y)) + TruncToInt(100 * map.vc));
    const int16_t du = Low16(TruncToInt(100 * map.ux));
    const int16_t dv = Low16(TruncToInt(100 * map.vx));
    int16_t u = Low16(xl * du + ru);
    int16_t v = Low16(xl * dv + rv);
    for (int x = xl; x <= xr; ++x) {
        const int32_t index =
            RowStart(static_cast<int16_t>(v / 100)) + static_cast<int16_t>(u / 100);
        if (index > kPreviewBytes - 1 || index < 0) {
            target[rowStart + x] = 0;
            return;
        }
        target[rowStart + x] = source[index];
        u = Low16(u + du);
        v = Low16(v + dv);
    }
}

void WarpPreviewFrame(bool warpOnly) {
    const int rows = meshSet.mesh1.rows;
    const int cols = meshSet.mesh1.cols;
    warpSource = 0;
    for (int i = 0; i < rows - 1; ++i)
        for (int j = 0; j < cols - 1; ++j)
            WarpCell(meshSet.frameMesh, meshSet.mesh1, i, j, WritePreviewSpan);
    if (warpOnly) return;
    warpSource = 1;
    for (int i = 0; i < rows - 1; ++i)
        for (int j = 0; j < cols - 1; ++j)
            WarpCell(meshSet.frameMesh, meshSet.mesh2, i, j, WritePreviewSpan);
}

void BlendPreviewFrame(uint8_t* out, int16_t a, int16_t b, bool warpOnly) {
    const uint8_t* left = previewImages.warpLeft;
    const uint8_t* right = previewImages.warpRight;
    for (int r = 0; r < kPreviewHeight; ++r) {
        const int offset = previewRowStart[r];
        for (int x = 0; x < kPreviewWidth; ++x) {
            int v = left[offset + x];
            if (!warpOnly)
                v = static_cast<int16_t>(left[offset + x] * a) / 100 +
                    static_cast<int16_t>(right[offset + x] * b) / 100;
            if (v == 15) v = 14;
            out[offset + x] = static_cast<uint8_t>(v);
        }
    }
}
