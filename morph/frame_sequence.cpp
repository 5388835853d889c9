#include "morph/frame_sequence.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "anim/tga_to_fli.h"
#include "anim/tga_to_video.h"
#include "base/settings.h"
#include "base/text_mode.h"
#include "image/frame_name.h"
#include "image/image_store.h"
#include "image/tga_writer.h"
#include "mesh/kept_mesh.h"
#include "mesh/mesh_model.h"
#include "mesh/spline_mesh.h"
#include "morph/frame_render.h"
#include "morph/frame_schedule.h"
#include "morph/frame_workers.h"
#include "morph/mesh_warp.h"
#include "morph/sequence_display.h"
#include "platform/dos_directory.h"
#include "platform/dos_files.h"
#include "platform/equipment.h"
#include "platform/file_sync.h"
#include "platform/keyboard.h"
#include "platform/output_lock.h"
#include "platform/process.h"
#include "platform/speaker.h"
#include "platform/terminal.h"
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
    bool text = false;
    SavedMeshes saved;
    // Frames made on worker threads: the workers, the next frame to hand out (counted from the
    // first frame of the run), and the frame on screen once its worker has written it.
    FrameWorkers* workers = nullptr;
    int nextFrame = 0;
    StagedFrame* staged = nullptr;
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
    if (width > run.barWidth) sequenceDisplay.advanceBar(run.barWidth, width);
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

// Tells the user something that does not stop the run: a line in text display, a message box
// answered with a key in graphics.
void Notice(const char* text) {
    if (run.text) {
        platform::TextPrintf("%s\n", text);
        return;
    }
    sequenceDisplay.showMessage(text);
    platform::ReadKey();
    sequenceDisplay.closeMessage();
}

bool CoprocessorDeclined() {
    if (settings.resample == 0) return false;
    if ((platform::EquipmentWord() & platform::kEquipmentCoprocessor) != 0) return false;
    if (settings.renderAtOnce != 0) {
        // Nobody to ask: the command line asked for the run, so it goes on.
        platform::TextPrint("A math coprocessor is not detected and RESAMPLE is turned ON\n");
        return false;
    }
    sequenceDisplay.showCoprocessorWarning();
    const int key = platform::ReadKey();
    sequenceDisplay.closeCoprocessorWarning();
    return key == 'n' || key == 'N';
}

// After cell c of CellsPerFrame() of the frame on screen, as the two-pass warp did it: a look for
// Esc, and the bar after each progress period of a row of cells. False on Esc.
bool FollowCell(uint32_t c, uint32_t passCells, uint32_t pixels, int period) {
    if (platform::KeyWaiting() && platform::ReadKey() == platform::kKeyEsc) return false;
    // The second warp counts on from the first, as warpedPixels does.
    warpedPixels = pixels;
    const uint32_t columns = static_cast<uint32_t>(meshSet.mesh1.cols - 1);
    if (static_cast<int>(c % passCells % columns) % period == 0 && !run.text) AdvanceBar();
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
    while (run.nextFrame <= last && run.nextFrame < k + workers.Count() &&
           workers.Free(run.nextFrame)) {
        const int16_t f = static_cast<int16_t>(frames.startFrame - 1 + run.nextFrame);
        BuildFrameMesh(WarpFraction(f, frames.totalFrames));
        workers.Submit(run.nextFrame, meshSet.frameMesh, FadeWeights(f, frames.totalFrames),
                       FrameFileName(settings.outputDir, settings.tgaPrefix, f + 1));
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
    if (o % 20 == 0 && !run.text) AdvanceBar();
}

// The frames put in place so far are made to stay; the message when they cannot be.
std::string FinishPlacedFrames() {
    errno = 0;
    if (run.placed.Finish()) return {};
    return "Error writing " + settings.outputDir + ": " + std::strerror(errno);
}

void BackToGraphics() {
    sequenceDisplay.restoreGraphicsMode();
    sequenceDisplay.redrawMainScreen();
}

void Abort() {
    platform::Beep(262, 9);
    RestoreMeshes();
    if (settings.renderAtOnce != 0) return;
    if (run.text) sequenceDisplay.restoreGraphicsMode();
    sequenceDisplay.redrawMainScreen();
}

// A frame that cannot be written stops the run, but not the program: the user is told why and
// gets the main screen back with the meshes as they were.
void StopOnFailure(const std::string& message) {
    if (settings.renderAtOnce != 0) {  // no screen to go back to: the run ends with the message
        platform::TextPrintf("%s\n", message.c_str());
        RestoreMeshes();
        return;
    }
    if (run.text) {
        platform::TextPrintf("%s\n", message.c_str());
        platform::TextPrint("Press any key to return to graphics mode.\n");
        platform::ReadKey();
        RestoreMeshes();
        BackToGraphics();
        return;
    }
    // The box has one line of the screen's width: the frames' directory goes (it is the output
    // directory the user chose), the file name stays.
    std::string line = message;
    const std::string dir = JoinPath(settings.outputDir, "");
    for (size_t at = line.find(dir); !dir.empty() && at != std::string::npos; at = line.find(dir))
        line.erase(at, dir.size());
    sequenceDisplay.showMessage(line.c_str());
    platform::ReadKey();
    sequenceDisplay.closeMessage();
    RestoreMeshes();
    sequenceDisplay.redrawMainScreen();
}

// A frame name that is one of the two pictures would destroy the user's input.
std::string InputAmongFrames(const Settings& s) {
    for (int f = s.frames.startFrame; f <= s.frames.endFrame; ++f) {
        const std::string name = FrameFileName(s.outputDir, s.tgaPrefix, f);
        for (const std::string* input : {&s.leftImagePath, &s.rightImagePath})
            if (platform::SameFile(name, *input))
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

// The animations the run was asked for, made from the frames just written; false when one
// could not be made (the user has been told).
static bool MakeAnimations(const std::string& fliName) {
    const Settings& s = settings;
    const FrameParams& frames = s.frames;
    bool ok = true;
    if (s.makeFli != 0) {
        if (s.workWidth == 320 && s.workHeight == 200) {
            ok = ConvertToFli(fliName, frames.startFrame, frames.endFrame, s.tgaPrefix) && ok;
        } else if (run.text) {
            platform::TextPrint("Images must be 320x200 for FLI output!\n");
            if (s.renderAtOnce == 0) platform::ReadKey();
            ok = false;
        } else {
            sequenceDisplay.showMessage("Images must be 320x200 for FLI output!");
            platform::ReadKey();
            sequenceDisplay.closeMessage();
            ok = false;
        }
    }
    if (s.makeMp4 != 0)
        ok = ConvertToVideo(VideoFormat::Mp4, frames.startFrame, frames.endFrame, s.tgaPrefix,
                            s.videoFps) &&
             ok;
    if (s.makeGif != 0)
        ok = ConvertToVideo(VideoFormat::Gif, frames.startFrame, frames.endFrame, s.tgaPrefix,
                            s.videoFps) &&
             ok;
    return ok;
}

bool RunSequence() {
    Settings& s = settings;
    // A trailing separator goes, but not the one that is the root itself.
    if (s.outputDir.size() > 1 && s.outputDir.back() == platform::kPathSeparator)
        s.outputDir.pop_back();
    const std::string fliName = JoinPath(s.outputDir, s.tgaPrefix + ".fli");
    const int w = s.workWidth;
    const int h = s.workHeight;
    run.progressTotal = 2u * static_cast<uint32_t>(w) * static_cast<uint32_t>(h);
    warpedPixels = 0;
    run.text = s.textDisplay != 0 || s.renderAtOnce != 0;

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

    if (run.text)
        ReturnToTextMode();
    else
        sequenceDisplay.showSequenceBox();
    if (lowered[0] != 0) Notice(lowered);
    const std::string clash = InputAmongFrames(s);
    if (!clash.empty()) {
        StopOnFailure(clash);
        return false;
    }
    // Two renders of one prefix into one directory would mix their frames.
    platform::OutputLock lock;
    const platform::OutputLock::Result taken = lock.Take(s.outputDir, s.tgaPrefix);
    if (taken == platform::OutputLock::Result::Busy) {
        StopOnFailure("Another render is writing the " + s.tgaPrefix + " frames " +
                      (run.text ? "in " + s.outputDir : std::string("here")) +
                      ": this one does not start.");
        return false;
    }
    if (taken == platform::OutputLock::Result::Taken) {
        const int stale = platform::RemoveStaleTemporaries(s.outputDir, s.tgaPrefix);
        char removed[120];
        std::snprintf(removed, sizeof removed,
                      "Removed %d unfinished file%s that a stopped render left.", stale,
                      stale == 1 ? "" : "s");
        if (stale > 0) Notice(removed);
    }

    const FrameParams& frames = s.frames;
    const bool warpOnly = s.warpMode != 0;
    // Frames on every core the user allows: one worker per thread, frames written in order.
    const int lastFrame = frames.endFrame - frames.startFrame;
    const int threads = FrameWorkerCount(platform::WorkerThreads(), lastFrame + 1);
    std::unique_ptr<FrameWorkers> workers;
    if (threads > 1) workers = std::make_unique<FrameWorkers>(threads);
    if (workers != nullptr && workers->Count() < 2) workers.reset();  // threads would not start
    // Nobody writes the source slots during the run: they are read straight from the pages.
    const StorePages sourcePages;
    std::unique_ptr<FrameRenderer> own;
    if (workers == nullptr) own = std::make_unique<FrameRenderer>(sourcePages);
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
    auto endWorkers = [&] {
        workers.reset();  // every worker stops after its current cell; unplaced files go
        run.workers = nullptr;
        run.staged = nullptr;
    };
    for (int f = frames.startFrame - 1; f <= frames.endFrame - 1; ++f) {
        currentFrame = static_cast<int16_t>(f);
        BuildFrameMesh(WarpFraction(currentFrame, frames.totalFrames));
        char caption[80];
        std::snprintf(caption, sizeof caption, "%s frame %d of %d",
                      warpOnly ? "Warping" : "Morphing", f - frames.startFrame + 2,
                      frames.endFrame - frames.startFrame + 1);
        if (run.text) {
            platform::TextSetPosition(1, 1);
            platform::TextPrintf("%s\n", caption);
        } else {
            sequenceDisplay.showCaption(caption);
        }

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
            FinishPlacedFrames();  // the frames written before stay, as far as the disk allows
            Abort();
            return false;
        }
        const double warpTime = Seconds(ticks);
        if (!run.text) sequenceDisplay.showWarpTime(warpTime);

        const std::string name = FrameFileName(s.outputDir, s.tgaPrefix, f + 1);
        if (!run.text) sequenceDisplay.showCombining();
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
            written = staged.written && CommitFrameTga(staged.temp, name, error);
            if (!staged.written) error = staged.error;
            staged.written = false;  // in place, or removed by the failed rename
            workers->Release(k);
            run.staged = nullptr;
        } else {
            own->Pack(RowWritten);
            std::string temp;
            written = StageFrameTga(name, own->Pieces(), own->PieceCount(), temp, error) &&
                      CommitFrameTga(temp, name, error);
        }
        errno = 0;
        if (written && !run.placed.Placed(name))
            error = "Error writing " + s.outputDir + ": " + std::strerror(errno);
        if (!written || !error.empty()) {
            endWorkers();
            FinishPlacedFrames();
            StopOnFailure(error);
            return false;
        }
        const double frameTime = warpTime + Seconds(ticks);
        if (run.text) {
            char line[64];
            std::snprintf(line, sizeof line, "  Last Frame: %.1f Seconds  ", frameTime);
            platform::TextProgress(2, 1, line, true);
        } else {
            sequenceDisplay.showFrameDone(frameTime);
        }
    }

    endWorkers();
    // The frames are reported made only once they are on the disk.
    const std::string unsynced = FinishPlacedFrames();
    if (!unsynced.empty()) {
        StopOnFailure(unsynced);
        return false;
    }

    const bool made = MakeAnimations(fliName);

    if (s.renderAtOnce != 0) {
        RestoreMeshes();
    } else if (run.text) {
        platform::TextPrint("Press any key to return to graphics mode.\n");
        platform::ReadKey();
        RestoreMeshes();
        BackToGraphics();
    } else {
        RestoreMeshes();
        sequenceDisplay.redrawMainScreen();
    }
    return made;
}
