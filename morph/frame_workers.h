// Frames of a sequence made on worker threads, each written to a file of its own that the
// program's thread puts in place in frame order.
//
// Frame k of the run (counted from the first frame made) goes to worker k mod N. Each worker has
// its own renderer and reads the two source slots straight from their pages, which nobody
// writes while frames are made; the meshes, the screen, the keyboard and the order of the files
// stay with the program's thread. A worker's frame is the same bytes the program's own thread
// makes.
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
    // `threads` workers for frames of `job`, each with its own copy: nothing on a worker thread
    // reads the program's settings or meshes.
    FrameWorkers(int threads, const FrameJob& job);
    // Stops every worker after its current mesh cell, waits for them and removes every frame
    // they wrote that was not put in place.
    ~FrameWorkers();
    FrameWorkers(const FrameWorkers&) = delete;
    FrameWorkers& operator=(const FrameWorkers&) = delete;

    // Stops every worker after its current mesh cell and waits for them (but for the calling
    // thread, when that is a worker); the program's end does this before anything is torn down.
    void Stop();

    // The workers that started (fewer than asked when the system would not start more).
    int Count() const { return static_cast<int>(workers_.size()); }
    // Work for each frame made, on its worker before the frame is done: `work(k, picture)`. Set
    // before the first frame.
    void AfterEachFrame(std::function<void(int, const uint8_t*)> work) { after_ = std::move(work); }
    // Whether frame k's worker is free for it (its earlier frame was released).
    bool Free(int k) const;
    // Gives frame k (its in-between mesh, fade weights and file) to its worker, which must be
    // free. With no path the frame is only made, in memory.
    void Submit(int k, const Mesh& frameMesh, FadePercent weights, const std::string& path);
    // Mesh cells of frame k done so far, of CellsPerFrame(), counted as the two-pass warp
    // counts them (the second warp's cells once the frame is whole).
    uint32_t CellsDone(int k) const;
    uint32_t PixelsAfterCell(int k, uint32_t c) const;
    uint32_t CellsPerFrame() const { return cellsPerFrame_; }
    // Waits up to `ms` milliseconds for frame k; the frame when it is made, null before.
    StagedFrame* WaitFor(int k, int ms);
    // The picture of frame k once it is made, as its file holds it (bottom row first), until
    // the frame is released.
    const uint8_t* Picture(int k) const { return Of(k).renderer.Picture(); }
    // The worker of frame k may take its next frame; a frame file not put in place goes.
    void Release(int k);

  private:
    enum class State { Free, Queued, Done };
    struct Worker {
        Worker(const StorePages& pages, const FrameJob& job) : renderer(pages, job) {}
        std::thread thread;
        std::condition_variable wake;
        State state = State::Free;
        int frame = 0;
        Mesh mesh;
        FadePercent weights;
        std::string path;
        std::atomic<uint32_t> cells{0};
        FrameRenderer renderer;
        StagedFrame staged;
    };

    Worker& Of(int k) const { return *workers_[static_cast<size_t>(k) % workers_.size()]; }
    void Loop(Worker& w);

    StorePages pages_;
    std::function<void(int, const uint8_t*)> after_;
    uint32_t cellsPerFrame_ = 0;
    std::vector<std::unique_ptr<Worker>> workers_;
    mutable std::mutex mutex_;
    std::condition_variable done_;
    std::atomic<bool> cancel_{false};
    bool stopping_ = false;
};

// Workers a run of `frames` frames uses: the thread count asked for, no more than the frames,
// and no more whose buffers would pass a memory budget at the working size. 1 means the program's
// own thread does it all.
int FrameWorkerCount(int threadsAsked, int frames);
