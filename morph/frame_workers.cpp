#include "morph/frame_workers.h"

#include <chrono>
#include <system_error>

#include "base/settings.h"
#include "image/tga_writer.h"

namespace {

// The renderers' buffers together stay below this; beyond it fewer workers share the frames
// (a 24-megapixel morph keeps eleven, a 48-megapixel one five).
constexpr double kBufferBudget = 1.0 * 1024 * 1024 * 1024;
// Frames a worker may have made (or be making) before the program's thread takes the earliest:
// enough that workers on faster processors are not held up by a slower one for a while.
constexpr int kFramesAhead = 4;

// Renderers beyond one a thread: a thread done with a frame then finds another renderer's frame
// waiting, instead of its own renderer's next one only.
int SpareRenderers(int threads) {
    return (threads + 3) / 4;
}

}  // namespace

int FrameWorkerCount(int threadsAsked, int frames) {
    int n = threadsAsked < frames ? threadsAsked : frames;
    // The picture (its run-length packets go out a chunk at a time), and the MP4's frame
    // converted, half a picture. x264 holds frames of its own and encodes slower than the
    // workers make frames, so beside it they keep a third of the budget: at 4000 x 3000 that
    // keeps the whole run near the memory of the ffmpeg program encoding the same frames.
    const bool mp4 = settings.makeMp4 != 0;
    const double images = 1 + (mp4 ? 0.5 : 0);
    const double perRenderer = images * 3.0 * settings.workWidth * settings.workHeight + 1;
    const double budget = mp4 ? kBufferBudget / 3 : kBufferBudget;
    while (n > 1 && (n + SpareRenderers(n)) * perRenderer > budget) --n;
    return n < 1 ? 1 : n;
}

FrameWorkers::FrameWorkers(int threads, const FrameJob& job)
    : job_(job), depth_(kFramesAhead), threadsAsked_(threads) {
    const int renderers = threads < 1 ? 0 : threads + SpareRenderers(threads);
    for (int i = 0; i < renderers; ++i) {
        renderers_.push_back(std::make_unique<Renderer>());
        renderers_.back()->next = i;
    }
    orders_.resize(renderers_.size() * static_cast<size_t>(kFramesAhead));
    if (renderers_.empty()) return;
    renderers_[0]->made = std::make_unique<FrameRenderer>(pages_, job_);
    cellsPerFrame_ = renderers_[0]->made->CellsPerFrame();
    passCells_ = renderers_[0]->made->PassCells();
    for (auto& o : orders_) {
        o = std::make_unique<Order>();
        o->cellPixels.resize(passCells_);
    }
    // Every thread is there before the first frame is handed out.
    int started = 0;
    while (started < threadsAsked_ && StartThread()) ++started;
    if (started == 0) {
        renderers_.clear();
        orders_.clear();
    }
}

FrameWorkers::~FrameWorkers() {
    Stop();
    for (auto& o : orders_)
        if (o->staged.written) DropFrameTga(o->staged.temp);
}

bool FrameWorkers::StartThread() {
    // Stop joins every thread started before it, and none starts after it.
    std::lock_guard<std::mutex> starting(threadsMutex_);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return false;
    }
    if (!mayStart_) return false;
    try {
        threads_.emplace_back([this] { Loop(); });
        return true;
    } catch (const std::system_error&) {
        mayStart_ = false;
        return false;
    }
}

void FrameWorkers::Stop() {
    cancel_.store(true);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    work_.notify_all();
    std::lock_guard<std::mutex> starting(threadsMutex_);
    for (auto& t : threads_)
        if (t.joinable() && t.get_id() != std::this_thread::get_id()) t.join();
}

bool FrameWorkers::Free(int k) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (OrderOf(k).state != State::Free) return false;
    // The renderer's frame `depth_` frames of its own before this one must be released.
    const int before = k - depth_ * Renderers();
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
    work_.notify_one();
}

uint32_t FrameWorkers::CellsDone(int k) const {
    return OrderOf(k).cells.load(std::memory_order_acquire);
}

uint32_t FrameWorkers::PixelsAfterCell(int k, uint32_t c) const {
    // Counted as FrameRenderer::PixelsAfterCell counts them, from the frame's own record: its
    // renderer may be on a later frame already.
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

int FrameWorkers::Runnable() const {
    int earliest = -1;
    for (const auto& r : renderers_) {
        if (r->busy) continue;
        const Order& o = OrderOf(r->next);
        if (o.state == State::Queued && o.frame == r->next && (earliest < 0 || r->next < earliest))
            earliest = r->next;
    }
    return earliest;
}

void FrameWorkers::Loop() {
    for (;;) {
        int k = -1;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            work_.wait(lock, [&] { return stopping_ || (k = Runnable()) >= 0; });
            if (stopping_) return;
            RendererOf(k).busy = true;
        }
        Renderer& r = RendererOf(k);
        Order& o = OrderOf(k);
        if (r.made == nullptr) r.made = std::make_unique<FrameRenderer>(pages_, job_);
        FrameRenderer& renderer = *r.made;
        const bool made = renderer.Render(o.mesh, o.weights, [&](uint32_t cell) {
            o.cellPixels[cell] = renderer.PixelsAfterCell(cell);
            o.cells.store(cell + 1, std::memory_order_release);
            return !cancel_.load(std::memory_order_relaxed);
        });
        if (!made) return;  // cancelled: the run is over and nobody waits for the frame
        StagedFrame staged;
        if (!o.path.empty())
            staged.written = renderer.Stage(o.path, nullptr, staged.temp, staged.error);
        if (after_) after_(k, renderer.Picture());
        {
            std::lock_guard<std::mutex> lock(mutex_);
            o.staged = std::move(staged);
            o.cells.store(cellsPerFrame_, std::memory_order_release);
            o.state = State::Done;
            r.busy = false;
            r.next = k + Renderers();
        }
        done_.notify_all();
    }
}
