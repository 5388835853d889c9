// Frames of a sequence made on worker threads, each written to a file of its own that the
// program's thread puts in place in frame order.
//
// Frame k of the run (counted from the first frame made) is made in renderer k mod R, so that a
// pixel no triangle reaches keeps frame k - R there, whichever thread made it. There are a few
// more renderers than threads, and any thread takes the earliest frame whose renderer is free:
// a slower or later started thread then holds up no other, and no renderer's frames wait for
// one thread. Threads go on to later frames while the program's thread still waits for an
// earlier one; what they made waits under its temporary name. Each renderer reads the two source
// slots straight from their pages, which nobody writes while frames are made; the meshes, the
// screen, the keyboard and the order of the files stay with the program's thread. A worker's
// frame is the same bytes the program's own thread makes.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "image/image_store.h"
#include "mesh/mesh_model.h"
#include "morph/frame_render.h"
#include "morph/frame_schedule.h"

// A frame a worker has made and written under a temporary name beside its file (`written`), or
// the reason it could not be written.
struct StagedFrame {
    bool written = false;
    std::string temp;
    std::string error;
};

class FrameWorkers {
  public:
    // `threads` worker threads for frames of `job`, and their renderers, each with its own
    // copy: nothing on a worker thread reads the program's settings or meshes.
    FrameWorkers(int threads, const FrameJob& job);
    // Stops every worker after its current mesh cell, waits for them and removes every frame
    // they wrote that was not put in place.
    ~FrameWorkers();
    FrameWorkers(const FrameWorkers&) = delete;
    FrameWorkers& operator=(const FrameWorkers&) = delete;

    // Stops every worker after its current mesh cell and waits for them (but for the calling
    // thread, when that is a worker); the program's end does this before anything is torn down.
    void Stop();

    // The threads asked for, or 0 when not even one would start (a system that will not start
    // more leaves the frames to those that did).
    int Count() const { return renderers_.empty() ? 0 : threadsAsked_; }
    // The renderers, R.
    int Renderers() const { return static_cast<int>(renderers_.size()); }
    // Frames that may be handed out beyond the earliest one not yet released.
    int Ahead() const { return Renderers() * depth_; }
    // Work for each frame made, on its worker before the frame is done: `work(k, picture)`. Set
    // before the first frame.
    void AfterEachFrame(std::function<void(int, const uint8_t*)> work) { after_ = std::move(work); }
    // Each renderer begins its next frame only once its last one is released, so that
    // Picture(k) stays until then. Set before the first frame.
    void KeepEachPicture() { depth_ = 1; }
    // Whether frame k may be handed out: its renderer holds fewer frames than it may.
    bool Free(int k) const;
    // Hands out frame k (its in-between mesh, fade weights and file), which must be free. With
    // no path the frame is only made, in memory.
    void Submit(int k, const Mesh& frameMesh, FadePercent weights, const std::string& path);
    // Mesh cells of frame k done so far, of CellsPerFrame(), counted as the two-pass warp
    // counts them (the second warp's cells once the frame is whole).
    uint32_t CellsDone(int k) const;
    // The span pixels of frame k up to cell c, for c < CellsDone(k).
    uint32_t PixelsAfterCell(int k, uint32_t c) const;
    uint32_t CellsPerFrame() const { return cellsPerFrame_; }
    // Waits up to `ms` milliseconds for frame k; the frame when it is made, null before.
    StagedFrame* WaitFor(int k, int ms);
    // The picture of frame k once it is made, as its file holds it (bottom row first), until
    // the frame is released; only when each picture is kept.
    const uint8_t* Picture(int k) const { return RendererOf(k).made->Picture(); }
    // Frame k is done with: a frame file not put in place goes.
    void Release(int k);

  private:
    enum class State { Free, Queued, Done };
    // A frame handed out, from Submit to Release.
    struct Order {
        State state = State::Free;
        int frame = 0;
        Mesh mesh;
        FadePercent weights;
        std::string path;
        std::atomic<uint32_t> cells{0};
        // The span pixels after each cell of the pass, published by `cells`.
        std::vector<uint32_t> cellPixels;
        StagedFrame staged;
    };
    // One of the renderers, made by the first thread that uses it.
    struct Renderer {
        std::unique_ptr<FrameRenderer> made;
        bool busy = false;  // a thread makes a frame in it
        int next = 0;       // the frame it makes next
    };

    Renderer& RendererOf(int k) const {
        return *renderers_[static_cast<size_t>(k) % renderers_.size()];
    }
    // Frames k and k + Ahead() share an order: the earlier is released before the later is
    // handed out.
    Order& OrderOf(int k) const { return *orders_[static_cast<size_t>(k) % orders_.size()]; }
    // The earliest frame handed out whose renderer is free for it, or -1; under the lock.
    int Runnable() const;
    // Starts one more worker thread; false when the system would not.
    bool StartThread();
    void Loop();

    StorePages pages_;
    const FrameJob job_;
    std::function<void(int, const uint8_t*)> after_;
    uint32_t cellsPerFrame_ = 0;
    uint32_t passCells_ = 0;
    int depth_;
    std::vector<std::unique_ptr<Renderer>> renderers_;
    std::vector<std::unique_ptr<Order>> orders_;
    std::vector<std::thread> threads_;
    std::mutex threadsMutex_;  // threads_ and mayStart_
    bool mayStart_ = true;     // no thread has failed to start
    int threadsAsked_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable work_, done_;
    std::atomic<bool> cancel_{false};
    bool stopping_ = false;
};

// Workers a run of `frames` frames uses: the thread count asked for, no more than the frames,
// and no more whose buffers would pass a memory budget at the working size. 1 means the program's
// own thread does it all.
int FrameWorkerCount(int threadsAsked, int frames);
