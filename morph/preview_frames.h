// The preview's small grey animation: both images as 160 x 100 grey copies, warped with the
// triangle warp into two more such images and blended into one frame page each.
#pragma once

#include <cstdint>

#include "mesh/mesh_model.h"
#include "morph/mesh_warp.h"

constexpr int kPreviewWidth = 160;
constexpr int kPreviewHeight = 100;
constexpr int32_t kPreviewBytes = kPreviewWidth * kPreviewHeight;  // 16000
constexpr int32_t kPreviewBlockBytes = 16016;                      // a heap block per image

// The four preview images; the caller takes and frees their heap blocks.
struct PreviewImages {
    uint8_t* sourceLeft = nullptr;
    uint8_t* sourceRight = nullptr;
    uint8_t* warpLeft = nullptr;
    uint8_t* warpRight = nullptr;
};

extern PreviewImages previewImages;
// Offset of preview row i: 160 x i.
extern int16_t previewRowStart[kPreviewWidth];

// Single precision, as the scaling of the meshes uses them: xs = 160 / (W + 0.00001),
// ys = 100 / (H + 0.00001).
float PreviewScaleX(int w);
float PreviewScaleY(int h);
// Every point of `mesh` (counted with the cols of mesh1) to trunc(x xs), trunc(y ys).
void ScaleMeshForPreview(Mesh& mesh, int w, int h);
void FillPreviewRowStart();
// The grey level 0..63 of a pixel (15 is stored as 14).
uint8_t PreviewLevel(uint8_t blue, uint8_t green, uint8_t red);
// The 160 x 100 grey copy of SlotLeft (slot 0) or SlotRight (slot 1) of the image store.
void FillPreviewSource(uint8_t* image, int slot, int w, int h);

// The span writer of the preview images (by warpSource): 16-bit fixed point, the right end
// included.
void WritePreviewSpan(int16_t xl, int16_t xr, int16_t y, const AffineMap& map);
// Warps the grey copies onto frameMesh: the left one always, the right one unless warpOnly.
void WarpPreviewFrame(bool warpOnly);
// The frame's 16000 bytes from the warped images: the left one alone when warpOnly, else
// (left a) div 100 + (right b) div 100 with 16-bit products; 15 is stored as 14.
void BlendPreviewFrame(uint8_t* out, int16_t a, int16_t b, bool warpOnly);
