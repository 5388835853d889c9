// One frame of a sequence made whole in memory. Both pictures are warped onto the in-between
// mesh in a single pass over its cells: each span of a destination triangle is sampled from both
// sources and dissolved at once. Both warps scan the same destination triangles in the same
// order, so every pixel ends as the two-pass warp through the store leaves it. The frame's TGA
// file is then written from it, its run-length packets made a chunk at a time as they go out. A
// frame worker has one renderer; a run on one thread uses one itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "image/tga_writer.h"
#include "mesh/mesh_model.h"
#include "morph/frame_schedule.h"
#include "morph/mesh_warp.h"
#include "morph/span_kernels.h"

class StorePages;

// All a frame reads besides the source pages, copied on the program's thread before any frame
// is made, so that a renderer on another thread reads nothing the program may change: the
// working size, the warp and sampling asked for, and the two source meshes.
struct FrameJob {
    int width = 0, height = 0;
    bool warpOnly = false;
    bool runLength = false;
    bool resample = false;
    Mesh mesh1, mesh2;
};
// The job of the settings and the meshes as they are now.
FrameJob CurrentFrameJob();

class FrameRenderer {
  public:
    // Frames of `job`, which the renderer keeps a copy of, the source slots read from `pages`,
    // which must outlive the renderer.
    FrameRenderer(const StorePages& pages, const FrameJob& job);
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    // Cells of the pass: every cell of the mesh once.
    uint32_t PassCells() const { return passCells_; }
    // Cells as the two-pass warp counts them: once per warped picture.
    uint32_t CellsPerFrame() const { return warpOnly_ ? passCells_ : 2 * passCells_; }

    // Told after cell `cell` of the pass (from 0); false stops the frame there.
    using CellDone = std::function<bool(uint32_t cell)>;
    // The frame of `frameMesh` from the job's meshes with fade `weights`; false when stopped.
    // A pixel no triangle reaches keeps this renderer's earlier frame (black at first).
    bool Render(const Mesh& frameMesh, FadePercent weights, const CellDone& done);
    // The span pixels up to and including cell c of CellsPerFrame(), counted as the two-pass
    // warp counts them: the second warp counts on from the first.
    uint32_t PixelsAfterCell(uint32_t c) const;

    // Writes the frame's file under a temporary name beside `path`, as StagePictureTga does.
    bool Stage(const std::string& path, const std::function<void(int o)>& rowDone,
               std::string& temp, std::string& error) const;
    // The picture of the last frame rendered as its file holds it, bottom row first.
    const uint8_t* Picture() const { return image_.data() + kTgaHeaderBytes; }

  private:
    // A triangle of the row of cells being filled: its rows, its maps onto both sources, and
    // the span pixels it has counted.
    struct TriangleMaps {
        TriangleRows rows;
        AffineMap left, right;
        NearestSteps leftSteps, rightSteps;
        NearestTerms leftTerms, rightTerms;
        bool termsInside = false;  // every row's terms far inside NearestFixed's limits
        uint32_t pixels = 0;
    };
    // Pixels xl .. xr - 1 of row y, inside the picture, from the triangle's maps.
    void Fill(int xl, int xr, int y, const TriangleMaps& m);
    // The span xl .. xl + n - 1 of row y as a row of the triangle's spans read straight from
    // the whole pictures; false when its positions leave either.
    bool RowInside(int xl, int n, int y, const TriangleMaps& m, SpanRow& row) const;
    uint8_t* Row(int y) const {
        return image_.data() + kTgaHeaderBytes + rowBytes_ * static_cast<size_t>(height_ - 1 - y);
    }

    const StorePages& pages_;
    const FrameJob job_;
    int width_ = 0, height_ = 0;
    size_t rowBytes_ = 0;
    bool warpOnly_ = false;
    bool runLength_ = false;
    bool resample_ = false;
    SpanSampling sampling_;
    // Both source pictures whole, when one window shows each and their offsets fit the vector
    // loops: a nearest-sampled span inside them reads them straight.
    bool inside_ = false;
    SpanSource leftWhole_, rightWhole_;
    uint64_t uLimit_ = 0, vLimit_ = 0;  // the pictures' width and height in 16.16
    uint8_t fadeA_[256] = {}, fadeB_[256] = {};
    uint32_t passCells_ = 0;
    // The picture as the file holds it: header room, rows bottom first, footer room, a spare
    // byte (pixels are read as 32-bit words).
    // Buffers are only reserved here; the thread that renders touches them first, so that the
    // workers of a run take their memory from the system side by side.
    struct Bytes {
        std::unique_ptr<uint8_t[]> bytes;
        void Reserve(size_t n) { bytes.reset(new uint8_t[n]); }
        uint8_t* data() const { return bytes.get(); }
    };
    Bytes image_;
    size_t imageBytes_ = 0;
    bool cleared_ = false;  // the picture starts black
    Bytes left_, right_;
    // The spans of one triangle that go to the inner loops together: at most one a picture row.
    std::unique_ptr<SpanRow[]> rows_;
    std::vector<uint32_t> cellPixels_;
    SpanFade fade_;
    uint32_t pixels_ = 0;  // span pixels of the frame so far, as the two-pass warp counts them
    std::vector<TriangleMaps> maps_;
};
