// Frames of a sequence made on worker threads and handed back in frame order.
//
// Frame k of the run (counted from the first frame made) goes to worker k mod N. Each worker has
// its own warp buffers and reads the two source slots straight from their pages, which nobody
// writes while frames are made; everything else of the run (meshes, screen, keyboard, files)
// stays on the program's thread. A worker's frame is the same bytes the program's own thread
// makes through the store.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "image/image_store.h"
#include "mesh/mesh_model.h"
#include "morph/frame_schedule.h"
#include "morph/mesh_warp.h"

// A frame made by a worker: the composed image (3 W H bytes, top row first) and, for run-length
// frames, the packets of each file row (file row o, the picture's row H - 1 - o, is bytes
// rowStart[o] .. rowStart[o + 1] of packets).
struct FinishedFrame {
    std::vector<uint8_t> image;
    std::vector<uint8_t> packets;
    std::vector<size_t> rowStart;
};

class FrameWorkers {
  public:
    // `threads` workers for frames of the working size (warp mode and resampling from the
    // settings, the source meshes mesh1 and mesh2 as they are now).
    explicit FrameWorkers(int threads);
    // Stops every worker after its current mesh cell and waits for them.
    ~FrameWorkers();
    FrameWorkers(const FrameWorkers&) = delete;
    FrameWorkers& operator=(const FrameWorkers&) = delete;

    // The workers that started (fewer than asked when the system would not start more).
    int Count() const { return static_cast<int>(workers_.size()); }
    // Whether frame k's worker is free for it (its earlier frame was released).
    bool Free(int k) const;
    // Gives frame k (its in-between mesh and fade weights) to its worker, which must be free.
    void Submit(int k, const Mesh& frameMesh, FadePercent weights);
    // Mesh cells frame k's worker has warped so far (both passes counted), of CellsPerFrame().
    uint32_t CellsDone(int k) const;
    // The span pixels of frame k up to and including cell c (c below CellsDone(k)), counted
    // from the start of each pass as the one-thread run counts them.
    uint32_t PixelsAfterCell(int k, uint32_t c) const;
    uint32_t CellsPerFrame() const { return cellsPerFrame_; }
    // Waits up to `ms` milliseconds for frame k; the frame when ready, null before.
    const FinishedFrame* WaitFor(int k, int ms);
    // The worker of frame k may take its next frame.
    void Release(int k);
    // Every worker stops after its current mesh cell; their frames are not finished.
    void Cancel();

  private:
    enum class State { Free, Queued, Done };
    struct Worker {
        std::thread thread;
        State state = State::Free;
        Mesh mesh;
        FadePercent weights;
        std::atomic<uint32_t> cells{0};
        std::vector<uint32_t> cellPixels;
        WarpTarget target;
        FinishedFrame frame;  // its image is the first warped image until the dissolve
        std::vector<uint8_t> right;
    };

    Worker& Of(int k) const { return *workers_[static_cast<size_t>(k) % workers_.size()]; }
    void Loop(Worker& w);
    bool Render(Worker& w);

    StorePages pages_;
    uint32_t cellsPerFrame_ = 0;
    std::vector<std::unique_ptr<Worker>> workers_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<bool> cancel_{false};
    bool stopping_ = false;
};

// Workers a run of `frames` frames uses: the thread count asked for, no more than the frames,
// and no more whose buffers would pass a memory budget at the working size. 1 means the program's
// own thread does it all.
int FrameWorkerCount(int threadsAsked, int frames);
