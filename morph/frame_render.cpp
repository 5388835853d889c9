#include "morph/frame_render.h"

#include <algorithm>
#include <cstring>

#include "base/settings.h"
#include "image/image_store.h"
#include "image/tga_writer.h"
#include "morph/frame_compose.h"
#include "morph/span_kernels.h"

FrameJob CurrentFrameJob() {
    FrameJob job;
    job.width = settings.workWidth;
    job.height = settings.workHeight;
    job.warpOnly = settings.warpMode != 0;
    job.runLength = settings.rleCompress != 0;
    job.resample = settings.resample != 0;
    CopyMesh(job.mesh1, meshSet.mesh1);
    CopyMesh(job.mesh2, meshSet.mesh2);
    return job;
}

FrameRenderer::FrameRenderer(const StorePages& pages, const FrameJob& job)
    : pages_(pages),
      job_(job),
      width_(job.width),
      height_(job.height),
      rowBytes_(3 * static_cast<size_t>(job.width)),
      warpOnly_(job.warpOnly),
      runLength_(job.runLength),
      resample_(job.resample),
      sampling_{job.width, job.height, job.resample} {
    const Mesh& mesh1 = job_.mesh1;
    passCells_ = static_cast<uint32_t>((mesh1.rows - 1) * (mesh1.cols - 1));
    const size_t pictureBytes = rowBytes_ * static_cast<size_t>(height_);
    imageBytes_ = kTgaHeaderBytes + pictureBytes + kTgaFooterBytes + 1;
    image_.Reserve(imageBytes_);
    left_.Reserve(3 * kMaxSpanPixels + 1);
    if (!warpOnly_) right_.Reserve(3 * kMaxSpanPixels + 1);
    rows_.reset(new SpanRow[static_cast<size_t>(height_)]);
    cellPixels_.resize(passCells_);
    maps_.resize(2 * static_cast<size_t>(mesh1.cols - 1));
    // The pages' pictures are the job's size exactly, so that a span inside one is what a
    // window of the pages shows.
    auto whole = [&](int slot, SpanSource& source) {
        const AreaWindow all = pages_.Window(slot, 0, width_ - 1, 0, height_ - 1, 1);
        if (!all || pages_.Window(slot, width_, width_, 0, 0) ||
            pages_.Window(slot, 0, 0, height_, height_))
            return false;
        source.base = all.At(0, 0);
        source.rowBytes = all.rowBytes;
        source.end = all.At(width_ - 1, height_ - 1) + 4;  // the last pixel and its spare byte
        // The largest offset, the last pixel's.
        return all.rowBytes * (height_ - 1) + 3 * static_cast<int64_t>(width_ - 1) <
               (int64_t{1} << 31) - 4;
    };
    inside_ = !resample_ && width_ > 0 && height_ > 0 && whole(SlotLeft, leftWhole_) &&
              (warpOnly_ || whole(SlotRight, rightWhole_));
    uLimit_ = static_cast<uint64_t>(width_) << kNearestShift;
    vLimit_ = static_cast<uint64_t>(height_) << kNearestShift;
}

namespace {

SpanSource SourceOf(const NearestSpan& s) {
    return {s.window.At(0, 0), s.window.rowBytes, s.u, s.v, s.du, s.dv};
}

// The start sums of the span of n pixels from column xl of row y (as a double), as NearestSums
// makes them; whether all its positions lie inside a picture of the limits' size, which they do
// when both ends do.
template <bool kInside>
bool StartInside(const NearestTerms& terms, const NearestSteps& steps, int xl, double y, int n,
                 uint64_t uLimit, uint64_t vLimit, int64_t& u, int64_t& v) {
    u = kInside ? NearestStartUInside(terms, steps, xl, y) : NearestStartU(terms, steps, xl, y);
    v = kInside ? NearestStartVInside(terms, steps, xl, y) : NearestStartV(terms, steps, xl, y);
    const int64_t u1 = u + (n - 1) * steps.du, v1 = v + (n - 1) * steps.dv;
    // Unsigned, a negative position is past either limit.
    return (static_cast<uint64_t>(u) < uLimit) & (static_cast<uint64_t>(u1) < uLimit) &
           (static_cast<uint64_t>(v) < vLimit) & (static_cast<uint64_t>(v1) < vLimit);
}

}  // namespace

bool FrameRenderer::RowInside(int xl, int n, int y, const TriangleMaps& m, SpanRow& row) const {
    const double yd = static_cast<double>(y);
    row.out = const_cast<uint8_t*>(Row(y)) + 3 * static_cast<size_t>(xl);
    row.n = n;
    row.ru = row.rv = 0;
    auto starts = [&](const NearestTerms& terms, const NearestSteps& steps, int64_t& u,
                      int64_t& v) {
        return m.termsInside ? StartInside<true>(terms, steps, xl, yd, n, uLimit_, vLimit_, u, v)
                             : StartInside<false>(terms, steps, xl, yd, n, uLimit_, vLimit_, u, v);
    };
    return starts(m.leftTerms, m.leftSteps, row.lu, row.lv) &&
           (warpOnly_ || starts(m.rightTerms, m.rightSteps, row.ru, row.rv));
}

void FrameRenderer::Fill(int xl, int xr, int y, const TriangleMaps& m) {
    const int n = xr - xl;
    uint8_t* out = Row(y) + 3 * static_cast<size_t>(xl);
    NearestSpan left, right;
    if (!resample_ && NearestSpanFromPages(pages_, xl, n, y, m.left, m.leftSteps, SlotLeft, left) &&
        (warpOnly_ ||
         NearestSpanFromPages(pages_, xl, n, y, m.right, m.rightSteps, SlotRight, right))) {
        if (warpOnly_)
            CopyAnySpan(SourceOf(left), n, out);
        else
            DissolveAnySpan(SourceOf(left), SourceOf(right), n, fade_, out);
        return;
    }
    SampleSpanFromPages(pages_, sampling_, xl, n, y, m.left, SlotLeft, left_.data());
    if (warpOnly_) {
        std::memcpy(out, left_.data(), 3 * static_cast<size_t>(n));
        return;
    }
    SampleSpanFromPages(pages_, sampling_, xl, n, y, m.right, SlotRight, right_.data());
    ComposeRow(out, left_.data(), right_.data(), 3 * n, fade_.weights.a, fade_.weights.b);
}

bool FrameRenderer::Render(const Mesh& frameMesh, FadePercent weights, const CellDone& done) {
    const Mesh &mesh1 = job_.mesh1, &mesh2 = job_.mesh2;
    const int rows = mesh1.rows, cols = mesh1.cols;
    if (!cleared_) {
        std::memset(image_.data(), 0, imageBytes_);
        cleared_ = true;
    }
    fade_ = {weights, fadeA_, fadeB_};
    // ComposeRow's 16-bit products and quotients, one table per weight.
    for (int v = 0; v < 256; ++v) {
        fadeA_[v] = static_cast<uint8_t>(static_cast<uint16_t>(v * weights.a) / 100);
        fadeB_[v] = static_cast<uint8_t>(static_cast<uint16_t>(v * weights.b) / 100);
    }
    pixels_ = 0;
    uint32_t cell = 0;
    const int triangles = 2 * (cols - 1);
    // A row of cells at a time, triangle by triangle in cell order, so that a pixel two triangles
    // share ends as the later one leaves it. A triangle's rows never share a pixel: the spans
    // inside both pictures are gathered and go to the inner loops together, which keep what the
    // triangle's spans share in registers; any other span is filled on its own.
    for (int i = 0; i < rows - 1; ++i) {
        for (int k = 0; k < triangles; ++k) {
            const int j = k / 2, half = k % 2;
            const WarpTriangle t = CellTriangle(frameMesh, cols, i, j, half);
            TriangleMaps& m = maps_[static_cast<size_t>(k)];
            m.rows = TriangleRows(t);
            m.pixels = 0;
            m.left = CellMap(t, mesh1, cols, i, j, half);
            m.leftSteps = StepsOf(m.left);
            m.leftTerms = TermsOf(m.left);
            if (!warpOnly_) {
                m.right = CellMap(t, mesh2, cols, i, j, half);
                m.rightSteps = StepsOf(m.right);
                m.rightTerms = TermsOf(m.right);
            }
            m.termsInside = TermsInside(m.leftTerms, m.rows.top, m.rows.bottom) &&
                            (warpOnly_ || TermsInside(m.rightTerms, m.rows.top, m.rows.bottom));
            int count = 0;
            for (int y = m.rows.top; y <= m.rows.bottom; ++y) {
                int16_t xl16, xr16;
                m.rows.Row(y, xl16, xr16);
                // Every span counts as the two-pass warp counts it, inside the picture or not.
                m.pixels += static_cast<uint32_t>(xr16 - xl16);
                if (y < 0 || y >= height_) continue;
                const int xl = xl16 < 0 ? 0 : xl16;
                const int xr = xr16 > width_ ? width_ : xr16;
                if (xl >= xr) continue;
                SpanRow& row = rows_[static_cast<size_t>(count)];
                if (inside_ && RowInside(xl, xr - xl, y, m, row))
                    ++count;
                else
                    Fill(xl, xr, y, m);
            }
            if (count == 0) continue;
            SpanSource left = leftWhole_, right = rightWhole_;
            left.du = m.leftSteps.du, left.dv = m.leftSteps.dv;
            right.du = m.rightSteps.du, right.dv = m.rightSteps.dv;
            if (warpOnly_)
                CopyRows(left, rows_.get(), count);
            else
                DissolveRows(left, right, rows_.get(), count, fade_);
        }
        for (int j = 0; j < cols - 1; ++j) {
            pixels_ += maps_[static_cast<size_t>(2 * j)].pixels +
                       maps_[static_cast<size_t>(2 * j + 1)].pixels;
            cellPixels_[cell + static_cast<uint32_t>(j)] = pixels_;
        }
        for (int j = 0; j < cols - 1; ++j, ++cell)
            if (done && !done(cell)) return false;
    }
    return true;
}

uint32_t FrameRenderer::PixelsAfterCell(uint32_t c) const {
    if (c < passCells_) return cellPixels_[c];
    return cellPixels_[passCells_ - 1] + cellPixels_[c - passCells_];
}

bool FrameRenderer::Stage(const std::string& path, const std::function<void(int o)>& rowDone,
                          std::string& temp, std::string& error) const {
    return StagePictureTga(path, Picture(), width_, height_, runLength_, rowDone, temp, error);
}
