#include "morph/frame_workers.h"

#include <chrono>
#include <system_error>

#include "base/settings.h"
#include "image/tga_writer.h"

namespace {

// The buffers of all workers together stay below this; beyond it fewer workers share the frames
// (a 24-megapixel morph keeps fourteen, a 48-megapixel one seven).
constexpr double kBufferBudget = 1.0 * 1024 * 1024 * 1024;
// Frames a worker may have made (or be making) before the program's thread takes the earliest:
// enough that workers on faster processors are not held up by a slower one for a while.
constexpr int kFramesAhead = 4;

}  // namespace

int FrameWorkerCount(int threadsAsked, int frames) {
    int n = threadsAsked < frames ? threadsAsked : frames;
    // The picture (its run-length packets go out a chunk at a time), and the MP4's frame
    // converted, half a picture. x264 holds frames of its own and encodes slower than the
    // workers make frames, so beside it they keep half the budget.
    const bool mp4 = settings.makeMp4 != 0;
    const double images = 1 + (mp4 ? 0.5 : 0);
    const double perWorker = images * 3.0 * settings.workWidth * settings.workHeight + 1;
    const int budget = static_cast<int>((mp4 ? kBufferBudget / 2 : kBufferBudget) / perWorker);
    if (n > budget) n = budget;
    return n < 1 ? 1 : n;
}

FrameWorkers::FrameWorkers(int threads, const FrameJob& job) : depth_(kFramesAhead) {
    for (int i = 0; i < threads; ++i) workers_.push_back(std::make_unique<Worker>(pages_, job));
    if (!workers_.empty()) {
        cellsPerFrame_ = workers_[0]->renderer.CellsPerFrame();
        passCells_ = workers_[0]->renderer.PassCells();
    }
    // A system that will not start another thread leaves the frames to those that started.
    size_t started = 0;
    try {
        for (; started < workers_.size(); ++started)
            workers_[started]->thread = std::thread([this, p = workers_[started].get(), started] {
                Loop(*p, static_cast<int>(started));
            });
    } catch (const std::system_error&) {
    }
    {
        // The workers that started wait for their first frame, and know their number: the
        // orders are laid out for them before any is handed out.
        std::lock_guard<std::mutex> lock(mutex_);
        workers_.resize(started);
        orders_.resize(started * static_cast<size_t>(kFramesAhead));
        for (auto& o : orders_) {
            o = std::make_unique<Order>();
            o->cellPixels.resize(passCells_);
        }
    }
}

FrameWorkers::~FrameWorkers() {
    Stop();
    for (auto& o : orders_)
        if (o->staged.written) DropFrameTga(o->staged.temp);
}

void FrameWorkers::Stop() {
    cancel_.store(true);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    for (auto& w : workers_) w->wake.notify_one();
    for (auto& w : workers_)
        if (w->thread.joinable() && w->thread.get_id() != std::this_thread::get_id())
            w->thread.join();
}

bool FrameWorkers::Free(int k) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (OrderOf(k).state != State::Free) return false;
    // The worker's frame `depth_` frames of its own before this one must be released.
    const int before = k - depth_ * Count();
    if (before < 0) return true;
    const Order& o = OrderOf(before);
    return o.state == State::Free || o.frame != before;
}

void FrameWorkers::Submit(int k, const Mesh& frameMesh, FadePercent weights,
                          const std::string& path) {
    Order& o = OrderOf(k);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        CopyMesh(o.mesh, frameMesh);
        o.frame = k;
        o.weights = weights;
        o.path = path;
        o.cells.store(0, std::memory_order_relaxed);
        o.state = State::Queued;
    }
    WorkerOf(k).wake.notify_one();
}

uint32_t FrameWorkers::CellsDone(int k) const {
    return OrderOf(k).cells.load(std::memory_order_acquire);
}

uint32_t FrameWorkers::PixelsAfterCell(int k, uint32_t c) const {
    // Counted as FrameRenderer::PixelsAfterCell counts them, from the frame's own record: its
    // worker may be on a later frame already.
    const std::vector<uint32_t>& pixels = OrderOf(k).cellPixels;
    if (c < passCells_) return pixels[c];
    return pixels[passCells_ - 1] + pixels[c - passCells_];
}

StagedFrame* FrameWorkers::WaitFor(int k, int ms) {
    Order& o = OrderOf(k);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return o.state == State::Done; });
    return o.state == State::Done ? &o.staged : nullptr;
}

void FrameWorkers::Release(int k) {
    Order& o = OrderOf(k);
    std::lock_guard<std::mutex> lock(mutex_);
    if (o.staged.written) DropFrameTga(o.staged.temp);
    o.staged = StagedFrame{};
    o.state = State::Free;
}

void FrameWorkers::Loop(Worker& w, int first) {
    int count = 0;  // the workers that started, known once the orders are laid out
    for (int k = first;; k += count) {
        Order* order = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            w.wake.wait(lock, [&] {
                if (stopping_) return true;
                if (orders_.empty()) return false;
                const Order& o = OrderOf(k);
                return o.state == State::Queued && o.frame == k;
            });
            if (stopping_) return;
            count = Count();
            order = &OrderOf(k);
        }
        Order& o = *order;
        const bool made = w.renderer.Render(o.mesh, o.weights, [&](uint32_t cell) {
            o.cellPixels[cell] = w.renderer.PixelsAfterCell(cell);
            o.cells.store(cell + 1, std::memory_order_release);
            return !cancel_.load(std::memory_order_relaxed);
        });
        if (!made) return;  // cancelled: the run is over and nobody waits for the frame
        StagedFrame staged;
        if (!o.path.empty())
            staged.written = w.renderer.Stage(o.path, nullptr, staged.temp, staged.error);
        if (after_) after_(o.frame, w.renderer.Picture());
        {
            std::lock_guard<std::mutex> lock(mutex_);
            o.staged = std::move(staged);
            o.cells.store(cellsPerFrame_, std::memory_order_release);
            o.state = State::Done;
        }
        done_.notify_all();
    }
}
