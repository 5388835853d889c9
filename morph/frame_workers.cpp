#include "morph/frame_workers.h"

#include <chrono>
#include <cstring>
#include <system_error>

#include "app/settings.h"
#include "image/tga_writer.h"
#include "morph/frame_compose.h"

namespace {

// The buffers of all workers together stay below this; beyond it fewer workers share the frames
// (a 4000 x 3000 run-length morph keeps nine, a 24-megapixel one four).
constexpr double kBufferBudget = 1.0 * 1024 * 1024 * 1024;

size_t ImageBytes() {
    return 3 * static_cast<size_t>(settings.workWidth) * static_cast<size_t>(settings.workHeight);
}

// The warped slots as the store holds them now: a pixel no triangle reaches keeps this, as it
// keeps the slot's earlier content in a run on the program's own thread.
void CopySlot(int slot, std::vector<uint8_t>& image) {
    const int w = settings.workWidth, h = settings.workHeight;
    for (int y = 0; y < h; ++y)
        ReadRgbRow(image.data() + 3 * static_cast<size_t>(y) * static_cast<size_t>(w), 0,
                   slot * h + y, w);
}

}  // namespace

int FrameWorkerCount(int threadsAsked, int frames) {
    int n = threadsAsked < frames ? threadsAsked : frames;
    // The warped images (one in warp mode) and the run-length packets.
    const int images = (settings.warpMode != 0 ? 1 : 2) + (settings.rleCompress != 0 ? 1 : 0);
    const double perWorker = images * static_cast<double>(ImageBytes()) + 1;
    const int budget = static_cast<int>(kBufferBudget / perWorker);
    if (n > budget) n = budget;
    return n < 1 ? 1 : n;
}

FrameWorkers::FrameWorkers(int threads) {
    const int rows = meshSet.mesh1.rows, cols = meshSet.mesh1.cols;
    const uint32_t cells = static_cast<uint32_t>((rows - 1) * (cols - 1));
    cellsPerFrame_ = settings.warpMode != 0 ? cells : 2 * cells;
    for (int i = 0; i < threads; ++i) {
        auto w = std::make_unique<Worker>();
        w->cellPixels.resize(cellsPerFrame_);
        // One byte more: a pixel is read as one 32-bit word by the frame writer's encoder.
        w->frame.image.resize(ImageBytes() + 1);
        CopySlot(SlotWarpedLeft, w->frame.image);
        if (settings.rleCompress != 0) {
            w->frame.packets.resize(static_cast<size_t>(settings.workHeight) *
                                    TgaRowLimit(settings.workWidth));
            w->frame.rowStart.resize(static_cast<size_t>(settings.workHeight) + 1);
        }
        if (settings.warpMode == 0) {
            w->right.resize(ImageBytes() + 1);
            CopySlot(SlotWarpedRight, w->right);
        }
        workers_.push_back(std::move(w));
    }
    // A system that will not start another thread leaves the frames to those that started.
    size_t started = 0;
    try {
        for (; started < workers_.size(); ++started)
            workers_[started]->thread =
                std::thread([this, p = workers_[started].get()] { Loop(*p); });
    } catch (const std::system_error&) {
    }
    workers_.resize(started);
}

FrameWorkers::~FrameWorkers() {
    Cancel();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (auto& w : workers_) w->thread.join();
}

bool FrameWorkers::Free(int k) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return Of(k).state == State::Free;
}

void FrameWorkers::Submit(int k, const Mesh& frameMesh, FadePercent weights) {
    Worker& w = Of(k);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        CopyMesh(w.mesh, frameMesh);
        w.weights = weights;
        w.cells.store(0, std::memory_order_relaxed);
        w.state = State::Queued;
    }
    changed_.notify_all();
}

uint32_t FrameWorkers::CellsDone(int k) const {
    return Of(k).cells.load(std::memory_order_acquire);
}

uint32_t FrameWorkers::PixelsAfterCell(int k, uint32_t c) const {
    return Of(k).cellPixels[c];
}

const FinishedFrame* FrameWorkers::WaitFor(int k, int ms) {
    Worker& w = Of(k);
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return w.state == State::Done; });
    return w.state == State::Done ? &w.frame : nullptr;
}

void FrameWorkers::Release(int k) {
    std::lock_guard<std::mutex> lock(mutex_);
    Of(k).state = State::Free;
}

void FrameWorkers::Cancel() {
    cancel_.store(true);
}

void FrameWorkers::Loop(Worker& w) {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || w.state == State::Queued; });
            if (stopping_) return;
        }
        if (!Render(w)) {
            // Cancelled: the run is over and nobody waits for the frame.
            std::lock_guard<std::mutex> lock(mutex_);
            w.state = State::Free;
            continue;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            w.state = State::Done;
        }
        changed_.notify_all();
    }
}

// The frame's two passes, cell by cell as on the program's own thread, then the dissolve.
bool FrameWorkers::Render(Worker& w) {
    UseWarpTarget(&w.target);
    w.target.pages = &pages_;
    const bool warpOnly = settings.warpMode != 0;
    const int rows = meshSet.mesh1.rows, cols = meshSet.mesh1.cols;
    const Mesh* sources[2] = {&meshSet.mesh1, &meshSet.mesh2};
    uint32_t cell = 0;
    w.target.pixels = 0;
    for (int pass = 0; pass < (warpOnly ? 1 : 2); ++pass) {
        w.target.sourceSlot = pass == 0 ? SlotLeft : SlotRight;
        w.target.warped = pass == 0 ? w.frame.image.data() : w.right.data();
        for (int i = 0; i < rows - 1; ++i)
            for (int j = 0; j < cols - 1; ++j) {
                if (cancel_.load(std::memory_order_relaxed)) return false;
                WarpCell(w.mesh, *sources[pass], i, j, WriteTargetSpan);
                w.cellPixels[cell++] = w.target.pixels;
                w.cells.fetch_add(1, std::memory_order_release);
            }
    }
    if (!warpOnly) {
        // In place: each byte of the composed frame depends on the same byte of both images.
        const int bytes = 3 * settings.workWidth;
        for (int y = 0; y < settings.workHeight; ++y) {
            uint8_t* left =
                w.frame.image.data() + static_cast<size_t>(y) * static_cast<size_t>(bytes);
            const uint8_t* right =
                w.right.data() + static_cast<size_t>(y) * static_cast<size_t>(bytes);
            ComposeRow(left, left, right, bytes, w.weights.a, w.weights.b);
        }
    }
    if (settings.rleCompress != 0) {
        // The file's packets too, so that the program's thread only writes them.
        const int width = settings.workWidth, h = settings.workHeight;
        FinishedFrame& f = w.frame;
        f.rowStart[0] = 0;
        for (int o = 0; o < h; ++o) {
            const uint8_t* row = f.image.data() + 3 * static_cast<size_t>(h - 1 - o) * width;
            f.rowStart[o + 1] =
                f.rowStart[o] + EncodeTgaRow(row, width, f.packets.data() + f.rowStart[o]);
        }
    }
    return true;
}
