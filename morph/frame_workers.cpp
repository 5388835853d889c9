#include "morph/frame_workers.h"

#include <chrono>
#include <system_error>

#include "base/settings.h"
#include "image/tga_writer.h"

namespace {

// The buffers of all workers together stay below this; beyond it fewer workers share the frames
// (a 4000 x 3000 run-length morph keeps fourteen, a 24-megapixel one seven).
constexpr double kBufferBudget = 1.0 * 1024 * 1024 * 1024;

}  // namespace

int FrameWorkerCount(int threadsAsked, int frames) {
    int n = threadsAsked < frames ? threadsAsked : frames;
    // The picture and its run-length packets (none without frame files), and the MP4's frame
    // converted, half a picture. x264 holds frames of its own and encodes slower than the
    // workers make frames, so beside it they keep half the budget.
    const bool mp4 = settings.makeMp4 != 0;
    const bool packets =
        settings.rleCompress != 0 && !(settings.noFrameFiles != 0 && mp4 && settings.makeFli == 0);
    const double images = 1 + (packets ? 1 : 0) + (mp4 ? 0.5 : 0);
    const double perWorker = images * 3.0 * settings.workWidth * settings.workHeight + 1;
    const int budget = static_cast<int>((mp4 ? kBufferBudget / 2 : kBufferBudget) / perWorker);
    if (n > budget) n = budget;
    return n < 1 ? 1 : n;
}

FrameWorkers::FrameWorkers(int threads, const FrameJob& job) {
    for (int i = 0; i < threads; ++i) workers_.push_back(std::make_unique<Worker>(pages_, job));
    cellsPerFrame_ = workers_.empty() ? 0 : workers_[0]->renderer.CellsPerFrame();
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
    Stop();
    for (auto& w : workers_)
        if (w->staged.written) DropFrameTga(w->staged.temp);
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
    return Of(k).state == State::Free;
}

void FrameWorkers::Submit(int k, const Mesh& frameMesh, FadePercent weights,
                          const std::string& path) {
    Worker& w = Of(k);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        CopyMesh(w.mesh, frameMesh);
        w.frame = k;
        w.weights = weights;
        w.path = path;
        w.cells.store(0, std::memory_order_relaxed);
        w.state = State::Queued;
    }
    w.wake.notify_one();
}

uint32_t FrameWorkers::CellsDone(int k) const {
    return Of(k).cells.load(std::memory_order_acquire);
}

uint32_t FrameWorkers::PixelsAfterCell(int k, uint32_t c) const {
    return Of(k).renderer.PixelsAfterCell(c);
}

StagedFrame* FrameWorkers::WaitFor(int k, int ms) {
    Worker& w = Of(k);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return w.state == State::Done; });
    return w.state == State::Done ? &w.staged : nullptr;
}

void FrameWorkers::Release(int k) {
    Worker& w = Of(k);
    std::lock_guard<std::mutex> lock(mutex_);
    if (w.staged.written) DropFrameTga(w.staged.temp);
    w.staged = StagedFrame{};
    w.state = State::Free;
}

void FrameWorkers::Loop(Worker& w) {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            w.wake.wait(lock, [&] { return stopping_ || w.state == State::Queued; });
            if (stopping_) return;
        }
        const bool made = w.renderer.Render(w.mesh, w.weights, [&](uint32_t cell) {
            w.cells.store(cell + 1, std::memory_order_release);
            return !cancel_.load(std::memory_order_relaxed);
        });
        if (!made) {
            // Cancelled: the run is over and nobody waits for the frame.
            std::lock_guard<std::mutex> lock(mutex_);
            w.state = State::Free;
            continue;
        }
        StagedFrame staged;
        if (!w.path.empty()) {
            w.renderer.Pack(nullptr);
            staged.written = StageFrameTga(w.path, w.renderer.Pieces(), w.renderer.PieceCount(),
                                           staged.temp, staged.error);
        }
        if (after_) after_(w.frame, w.renderer.Picture());
        {
            std::lock_guard<std::mutex> lock(mutex_);
            w.staged = std::move(staged);
            w.cells.store(cellsPerFrame_, std::memory_order_release);
            w.state = State::Done;
        }
        done_.notify_all();
    }
}
