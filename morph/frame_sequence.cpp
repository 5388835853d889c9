#include "morph/frame_sequence.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "base/settings.h"
#include "image/frame_name.h"
#include "image/image_store.h"
#include "image/tga_writer.h"
#include "mesh/kept_mesh.h"
#include "mesh/mesh_model.h"
#include "mesh/spline_mesh.h"
#include "morph/frame_render.h"
#include "morph/frame_schedule.h"
#include "morph/frame_sink.h"
#include "morph/frame_workers.h"
#include "morph/mesh_warp.h"
#include "morph/render_summary.h"
#include "morph/run_report.h"
#include "platform/dos_directory.h"
#include "platform/dos_files.h"
#include "platform/equipment.h"
#include "platform/file_sync.h"
#include "platform/keyboard.h"
#include "platform/output_lock.h"
#include "platform/process.h"
#include "platform/speaker.h"
#include "platform/timer.h"
#include "platform/worker_threads.h"

int16_t currentFrame = 0;

namespace {

// The editable meshes while a spline run has replaced them by their dense forms. The temporary
// files are the record; the copies in memory only stand in if a file cannot be read back.
struct SavedMeshes {
    KeptMesh kept[2];
    bool active = false;
};

struct Run {
    uint32_t progressTotal = 0;
    int barWidth = 0;
    RunReport* report = nullptr;
    SavedMeshes saved;
    // Frames made on worker threads: the workers, the next frame to hand out (counted from the
    // first frame of the run), and the frame on screen once its worker has written it.
    FrameWorkers* workers = nullptr;
    int nextFrame = 0;
    StagedFrame* staged = nullptr;
    // "/NOTGA": the frames go only to the videos, and no frame file is written.
    bool noFiles = false;
    // The frames' directory, flushed once in a while and when the run ends.
    platform::DirectoryBatch placed;
};

Run run;

double Seconds(uint32_t since) {
    return static_cast<double>(platform::TicksElapsed(since, platform::TickCount())) *
           platform::kSecondsPerTick;
}

void AdvanceBar() {
    const int width = ProgressWidth(warpedPixels, run.progressTotal);
    if (width > run.barWidth) run.report->Bar(run.barWidth, width);
    run.barWidth = width;
}

void SaveMeshes() {
    SavedMeshes& s = run.saved;
    // Where a block cannot go to its file, the copy in memory stands in.
    KeepMesh(s.kept[0], meshSet.mesh1);
    KeepMesh(s.kept[1], meshSet.mesh2);
    s.active = true;
}

void RestoreMeshes() {
    SavedMeshes& s = run.saved;
    if (!s.active) return;
    TakeBackMesh(s.kept[0], meshSet.mesh1);
    TakeBackMesh(s.kept[1], meshSet.mesh2);
    s.active = false;
}

bool CoprocessorDeclined() {
    if (settings.resample == 0) return false;
    if ((platform::EquipmentWord() & platform::kEquipmentCoprocessor) != 0) return false;
    return !run.report->GoOnWithoutCoprocessor();
}

// After cell c of CellsPerFrame() of the frame on screen, as the two-pass warp did it: a look for
// Esc, and the bar after each progress period of a row of cells. False on Esc.
bool FollowCell(uint32_t c, uint32_t passCells, uint32_t pixels, int period) {
    if (platform::KeyWaiting() && platform::ReadKey() == platform::kKeyEsc) return false;
    // The second warp counts on from the first, as warpedPixels does.
    warpedPixels = pixels;
    const uint32_t columns = static_cast<uint32_t>(meshSet.mesh1.cols - 1);
    if (static_cast<int>(c % passCells % columns) % period == 0) AdvanceBar();
    return true;
}

// The frame of frameMesh on the program's own thread; false on Esc.
bool RenderOwnFrame(FrameRenderer& renderer, FadePercent weights, int period) {
    const uint32_t passCells = renderer.PassCells();
    auto follow = [&](uint32_t c) {
        return FollowCell(c, passCells, renderer.PixelsAfterCell(c), period);
    };
    if (!renderer.Render(meshSet.frameMesh, weights, follow)) return false;
    // One pass warped both pictures: the second picture's cells are done too.
    for (uint32_t c = passCells; c < renderer.CellsPerFrame(); ++c)
        if (!follow(c)) return false;
    return true;
}

// Keeps every worker busy with the frames after frame k (counted from the run's first frame),
// then follows frame k cell by cell as the one-thread run does: a look for Esc for each cell and
// the bar after each progress period, so that the keyboard and the screen see the same reads
// and drawings (and a scripted run the same ticks). False on Esc.
bool AwaitWorkerFrame(int k, int last, int period) {
    FrameWorkers& workers = *run.workers;
    const FrameParams& frames = settings.frames;
    const Mesh shown = meshSet.frameMesh;  // the frame on screen keeps its mesh
    while (run.nextFrame <= last && run.nextFrame < k + workers.Ahead() &&
           workers.Free(run.nextFrame)) {
        const int16_t f = static_cast<int16_t>(frames.startFrame - 1 + run.nextFrame);
        BuildFrameMesh(WarpFraction(f, frames.totalFrames));
        workers.Submit(run.nextFrame, meshSet.frameMesh, FadeWeights(f, frames.totalFrames),
                       run.noFiles ? std::string()
                                   : FrameFileName(settings.outputDir, settings.tgaPrefix, f + 1));
        ++run.nextFrame;
    }
    CopyMesh(meshSet.frameMesh, shown);
    const uint32_t cells = workers.CellsPerFrame();
    const uint32_t passCells = cells / (settings.warpMode != 0 ? 1 : 2);
    uint32_t c = 0;
    for (;;) {
        run.staged = workers.WaitFor(k, 2);
        for (const uint32_t done = workers.CellsDone(k); c < done; ++c)
            if (!FollowCell(c, passCells, workers.PixelsAfterCell(k, c), period)) return false;
        if (run.staged != nullptr && c == cells) return true;
    }
}

void RowWritten(int o) {
    warpedPixels += static_cast<uint32_t>(settings.workWidth);
    if (o % 20 == 0) AdvanceBar();
}

// The frames put in place so far are made to stay; the message when they cannot be.
std::string FinishPlacedFrames() {
    errno = 0;
    if (run.placed.Finish()) return {};
    return "Error writing " + settings.outputDir + ": " + std::strerror(errno);
}

void Abort() {
    platform::Beep(262, 9);
    RestoreMeshes();
    run.report->BackToScreen();
}

// A frame that cannot be written stops the run, but not the program: the user is told why and
// gets the main screen back with the meshes as they were.
void StopOnFailure(const std::string& message) {
    run.report->Failure(message, settings.outputDir);
    RestoreMeshes();
    run.report->BackToScreen();
}

// A frame name that is one of the two pictures would destroy the user's input.
std::string InputAmongFrames(const Settings& s) {
    const platform::SameFileTest inputs({s.leftImagePath, s.rightImagePath});
    for (int f = s.frames.startFrame; f <= s.frames.endFrame; ++f) {
        const std::string name = FrameFileName(s.outputDir, s.tgaPrefix, f);
        if (inputs.Any(name))
            return "Frame " + name + " is an input picture: no frame was written!";
    }
    return {};
}

}  // namespace

int ProgressPeriod(int rows, int cols) {
    const int product = rows * cols;
    return product < 5 ? 1 : product / 5;
}

int ProgressWidth(uint32_t done, uint32_t total) {
    if (total == 0) return 256;
    const int width = static_cast<int>(static_cast<double>(done) / total * 256);
    return width > 256 ? 256 : width;
}

// The run itself; `outcome` gathers what it wrote, `started` whether it got to the frames.
static bool MakeSequence(RunReport& report, AfterFrames afterFrames, FrameSink* sink,
                         RenderOutcome& outcome, bool& started) {
    Settings& s = settings;
    // A trailing separator goes, but not the one that is the root itself.
    if (s.outputDir.size() > 1 && s.outputDir.back() == platform::kPathSeparator)
        s.outputDir.pop_back();
    const int w = s.workWidth;
    const int h = s.workHeight;
    run.progressTotal = 2u * static_cast<uint32_t>(w) * static_cast<uint32_t>(h);
    warpedPixels = 0;
    run.report = &report;

    if (CoprocessorDeclined()) return false;

    char lowered[120] = "";
    if (s.splineMorph != 0) {
        SaveMeshes();
        const int used = DensifyMesh(meshSet.mesh1);
        DensifyMesh(meshSet.mesh2);
        if (used < s.splinePrecision && meshSet.mesh1.rows > 2 && meshSet.mesh1.cols > 2)
            std::snprintf(lowered, sizeof lowered,
                          "The spline mesh is too large: precision %d used for this run.", used);
    }
    const int period = ProgressPeriod(meshSet.mesh1.rows, meshSet.mesh1.cols);

    report.Begin();
    if (lowered[0] != 0) report.Notice(lowered);
    // The videos then take the frames from memory; the FLI is made from the frame files.
    run.noFiles = sink != nullptr && s.noFrameFiles != 0 && (s.makeMp4 != 0 || s.makeGif != 0) &&
                  s.makeFli == 0;
    const std::string clash = run.noFiles ? std::string() : InputAmongFrames(s);
    if (!clash.empty()) {
        StopOnFailure(clash);
        return false;
    }
    // Two renders of one prefix into one directory would mix their frames.
    platform::OutputLock lock;
    const platform::OutputLock::Result taken = lock.Take(s.outputDir, s.tgaPrefix);
    if (taken == platform::OutputLock::Result::Busy) {
        StopOnFailure("Another render is writing the " + s.tgaPrefix + " frames " +
                      report.Place(s.outputDir) + ": this one does not start.");
        return false;
    }
    if (taken == platform::OutputLock::Result::Taken) {
        const int stale = platform::RemoveStaleTemporaries(s.outputDir, s.tgaPrefix);
        char removed[120];
        std::snprintf(removed, sizeof removed,
                      "Removed %d unfinished file%s that a stopped render left.", stale,
                      stale == 1 ? "" : "s");
        if (stale > 0) report.Notice(removed);
    }

    const FrameParams& frames = s.frames;
    const bool warpOnly = s.warpMode != 0;
    // Frames on every core the user allows: one worker per thread, frames written in order.
    const int lastFrame = frames.endFrame - frames.startFrame;
    const int threads = FrameWorkerCount(platform::WorkerThreads(), lastFrame + 1);
    // What every frame reads, taken once: the workers see no later change of the program's own.
    FrameJob job = CurrentFrameJob();
    // Without frame files nobody reads the run-length packets.
    if (run.noFiles) job.runLength = false;
    std::unique_ptr<FrameWorkers> workers;
    if (threads > 1) workers = std::make_unique<FrameWorkers>(threads, job);
    if (workers != nullptr && workers->Count() < 2) workers.reset();  // threads would not start
    // Nobody writes the source slots during the run: they are read straight from the pages.
    const StorePages sourcePages;
    std::unique_ptr<FrameRenderer> own;
    if (workers == nullptr) own = std::make_unique<FrameRenderer>(sourcePages, job);
    run.workers = workers.get();
    // A program that ends during the run (its script ran out, memory) stops the workers before
    // the files and the store they use are torn down.
    static const bool stopsAtEnd = [] {
        platform::AtProgramEnd([] {
            if (run.workers != nullptr) run.workers->Stop();
        });
        return true;
    }();
    (void)stopsAtEnd;
    run.nextFrame = 0;
    run.staged = nullptr;
    run.placed = platform::DirectoryBatch{};
    started = true;
    outcome.directory = s.outputDir;
    outcome.prefix = s.tgaPrefix;
    outcome.firstFrame = frames.startFrame;
    auto endWorkers = [&] {
        workers.reset();  // every worker stops after its current cell; unplaced files go
        run.workers = nullptr;
        run.staged = nullptr;
    };
    // The videos are encoded beside the frames, from memory.
    const bool sinkOpened = sink == nullptr || sink->Open(report, lastFrame + 1);
    if (sink != nullptr && !sink->Active()) sink = nullptr;
    // What the videos do to each frame alone is done on its worker, side by side.
    if (sink != nullptr && workers != nullptr) {
        workers->AfterEachFrame(
            [sink](int k, const uint8_t* picture) { sink->Prepare(k, picture); });
        workers->KeepEachPicture();  // the videos take each picture in frame order
    }
    auto dropSink = [&] {
        if (sink != nullptr) sink->Abandon();
    };
    if (run.noFiles && sink == nullptr) {  // nothing left to make (the user has been told)
        endWorkers();
        report.Finished();
        RestoreMeshes();
        report.BackToScreen();
        return false;
    }
    for (int f = frames.startFrame - 1; f <= frames.endFrame - 1; ++f) {
        currentFrame = static_cast<int16_t>(f);
        BuildFrameMesh(WarpFraction(currentFrame, frames.totalFrames));
        char caption[80];
        std::snprintf(caption, sizeof caption, "%s frame %d of %d",
                      warpOnly ? "Warping" : "Morphing", f - frames.startFrame + 2,
                      frames.endFrame - frames.startFrame + 1);
        report.Caption(caption);

        run.progressTotal =
            static_cast<uint32_t>(w) * static_cast<uint32_t>(h) * (warpOnly ? 1u : 2u);
        warpedPixels = 0;
        run.barWidth = 0;
        uint32_t ticks = platform::TickCount();
        const int k = f - (frames.startFrame - 1);
        const bool going =
            workers != nullptr
                ? AwaitWorkerFrame(k, lastFrame, period)
                : RenderOwnFrame(*own, FadeWeights(currentFrame, frames.totalFrames), period);
        if (!going) {
            endWorkers();
            dropSink();
            outcome.stopped = true;
            FinishPlacedFrames();  // the frames written before stay, as far as the disk allows
            Abort();
            return false;
        }
        const double warpTime = Seconds(ticks);
        report.WarpTime(warpTime);

        const std::string name = FrameFileName(s.outputDir, s.tgaPrefix, f + 1);
        report.Combining();
        ticks = platform::TickCount();
        warpedPixels = 0;
        run.progressTotal = static_cast<uint32_t>(w) * static_cast<uint32_t>(h);
        run.barWidth = 0;
        std::string error;
        bool written = false;
        if (workers != nullptr) {
            // The worker has packed and written the file; it goes in place in frame order.
            for (int o = 0; o < h; ++o) RowWritten(o);
            StagedFrame& staged = *run.staged;
            if (run.noFiles) {
                written = true;
            } else {
                written = staged.written && CommitFrameTga(staged.temp, name, error);
                if (!staged.written) error = staged.error;
            }
            staged.written = false;  // in place, or removed by the failed rename
            if (written && sink != nullptr) sink->Add(workers->Picture(k));
            workers->Release(k);
            run.staged = nullptr;
        } else if (run.noFiles) {
            for (int o = 0; o < h; ++o) RowWritten(o);
            written = true;
            sink->Add(own->Picture());
        } else {
            std::string temp;
            written =
                own->Stage(name, RowWritten, temp, error) && CommitFrameTga(temp, name, error);
            if (written && sink != nullptr) sink->Add(own->Picture());
        }
        // The videos' encoders open beside the first frames: frames without files are for
        // nothing once none is left (the user has been told).
        if (run.noFiles && !sink->Active()) {
            endWorkers();
            sink->Abandon();
            report.Finished();
            RestoreMeshes();
            report.BackToScreen();
            return false;
        }
        errno = 0;
        if (written && !run.noFiles && !run.placed.Placed(name))
            error = "Error writing " + s.outputDir + ": " + std::strerror(errno);
        if (!written || !error.empty()) {
            endWorkers();
            dropSink();
            outcome.stopped = true;
            FinishPlacedFrames();
            StopOnFailure(error);
            return false;
        }
        if (run.noFiles) {
            ++outcome.framesInVideos;
        } else {
            ++outcome.framesWritten;
            outcome.lastFrame = f + 1;
        }
        const double frameTime = warpTime + Seconds(ticks);
        report.FrameDone(frameTime);
    }

    endWorkers();
    // The frames are reported made only once they are on the disk.
    const std::string unsynced = FinishPlacedFrames();
    if (!unsynced.empty()) {
        dropSink();
        outcome.stopped = true;
        StopOnFailure(unsynced);
        return false;
    }

    bool made = afterFrames == nullptr || afterFrames(report, outcome);
    if (sink != nullptr) made = sink->Finish(report, outcome.videos) && made;
    made = made && sinkOpened;
    if (sink != nullptr && sink->Stopped()) {  // Esc while the videos were finished
        outcome.stopped = true;
        Abort();
        return false;
    }

    report.Finished();
    RestoreMeshes();
    report.BackToScreen();
    return made;
}

bool RunSequence(RunReport& report, AfterFrames afterFrames, FrameSink* sink) {
    RenderOutcome outcome;
    bool started = false;
    const bool made = MakeSequence(report, afterFrames, sink, outcome, started);
    if (started) ReportRender(outcome);
    return made;
}
