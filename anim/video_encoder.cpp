/*
 * Puts two encoders behind one set of functions: GIF frames go to a GifEncoder in this program,
 * MP4 frames through a table of functions to a module loaded at run time. VideoOpen picks the side
 * and the later calls follow it until VideoFinish or VideoAbandon frees the encoder. Failures
 * inside the module come back as text in a local buffer and are copied to the caller's `reason`.
 * An MP4 encoder that borrows its frames gives them back on another thread, so the copies made
 * here are kept under a mutex.
 */
#include "anim/video_encoder.h"

#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "anim/gif_encoder.h"
#include "anim/mp4_plan.h"
#include "anim/video_module.h"
#include "anim/yuv_frame.h"
#include "platform/environment.h"
#include "platform/huge_pages.h"
#include "platform/module_loader.h"
#include "platform/process.h"
#include "platform/worker_threads.h"

// Either `gif` is set, or `module` and `inside` are; the functions below test `gif` to tell which.
// The module gets this struct's address as the context of its callbacks, so it must stay where it
// is until the module's finish or abandon has returned.
struct VideoEncoder {
    const VideoModuleTable* module = nullptr;  // MP4: FFmpeg's encoder in the video module
    void* inside = nullptr;
    std::unique_ptr<GifEncoder> gif;
    std::function<bool(int)> onFrame;
    bool lends = false;
    size_t frameBytes = 0;
    std::function<void(const uint8_t*)> givenBack;
    // Frames VideoAddFrame copied to lend them, until they come back.
    std::mutex copiesMutex;
    // Keyed by the address of the vector's own bytes, which is the pointer the encoder hands back.
    std::map<const uint8_t*, std::vector<uint8_t>> copies;
};

// Chosen against "fast" by speed, size and PSNR of the decoded frames (bench/mp4_presets.sh):
// four times the speed at 1920 x 1080, the same PSNR (44 dB there, 42 dB at 640 x 480), files
// twice the size.
const char* const kMp4Preset = "ultrafast";

namespace {

constexpr int kReasonBytes = 400;

const VideoModuleTable* VideoModule(std::string& reason) {
    using Entry = const VideoModuleTable* (*)();
    std::string why;
    auto entry =
        reinterpret_cast<Entry>(platform::ModuleEntry("video", TARVIK_VIDEO_MODULE_ENTRY, why));
    if (entry != nullptr) return entry();
    reason = "the video libraries cannot be loaded (" + why + "); install Debian's " +
             TARVIK_VIDEO_PACKAGES;
    return nullptr;
}

std::mutex preloadMutex;
std::thread preloader;

}  // namespace

void VideoPreload() {
    if (platform::WorkerThreads() <= 1) return;
    std::lock_guard<std::mutex> lock(preloadMutex);
    // A thread that has run to its end stays joinable until joined, so later calls stop here and
    // the load is started once.
    if (preloader.joinable()) return;
    // A program that ends meanwhile waits for the load rather than tear it down under it.
    static const bool joinsAtEnd = [] {
        // Destroying a joinable std::thread ends the program with std::terminate, hence the join.
        // The handler tests joinable because it is registered before the thread starts, and that
        // start may fail.
        platform::AtProgramEnd([] {
            std::lock_guard<std::mutex> held(preloadMutex);
            if (preloader.joinable()) preloader.join();
        });
        return true;
    }();
    (void)joinsAtEnd;
    // A thread that cannot be started costs only the head start: VideoOpen loads the module
    // itself.
    try {
        preloader = std::thread([] {
            std::string ignored;  // VideoOpen tries again, and tells
            platform::ModuleEntry("video", TARVIK_VIDEO_MODULE_ENTRY, ignored);
        });
    } catch (const std::system_error&) {
    }
}

VideoEncoder* VideoOpen(VideoFormat format, const std::string& path, int width, int height, int fps,
                        std::string& reason, int frames) {
    if (format == VideoFormat::Gif) {
        std::unique_ptr<GifEncoder> gif =
            GifEncoder::Open(path, width, height, fps, platform::WorkerThreads(), reason);
        if (gif == nullptr) return nullptr;
        auto* video = new VideoEncoder;
        video->gif = std::move(gif);
        return video;
    }
    const VideoModuleTable* module = VideoModule(reason);
    if (module == nullptr) return nullptr;
    char why[kReasonBytes] = "";
    // Measured at 1920 x 1080 on a virtual machine: x264's huge pages cost its first 20 frames
    // 0.3 s more, the rest of the run gained under 5 %.
    platform::DeclineHugePages();
    const std::string preset = platform::EnvText("TARVIK_MP4_PRESET", kMp4Preset);
    const int threads = platform::WorkerThreads();
    VideoModulePlan plan =
        PlanMp4(threads, width, height, frames, fps,
                static_cast<int>(platform::EnvInteger("TARVIK_MP4_ENCODERS", 0)));
    // Without a frame count the result of PlanMp4 is dropped for this fixed plan, so
    // TARVIK_MP4_ENCODERS then has no effect.
    if (frames <= 0) plan = VideoModulePlan{1, threads, 0, 0, 0};
    void* inside =
        module->open(path.c_str(), width, height, fps, &plan, preset.c_str(), why, kReasonBytes);
    if (inside == nullptr) {
        reason = why;
        return nullptr;
    }
    auto* video = new VideoEncoder;
    video->module = module;
    video->inside = inside;
    video->lends = module->lends(inside) != 0;
    video->frameBytes = YuvFrameBytes(width, height);
    // Set up before the caller has the encoder, so no frame can be lent without it.
    if (video->lends)
        module->onGivenBack(
            inside,
            [](void* context, const uint8_t* yuv) {
                auto* v = static_cast<VideoEncoder*>(context);
                {
                    std::lock_guard<std::mutex> lock(v->copiesMutex);
                    // A hit is a copy made by VideoAddFrame: it is freed here and the caller hears
                    // nothing. A miss is the caller's own frame, passed on after the lock is
                    // released, so the caller's function doesn't run under copiesMutex.
                    if (v->copies.erase(yuv) != 0) return;
                }
                if (v->givenBack) v->givenBack(yuv);
            },
            video);
    return video;
}

bool VideoLends(const VideoEncoder* video) {
    return video->lends;
}

bool VideoLendFrame(VideoEncoder* video, const uint8_t* yuv, std::string& reason) {
    char why[kReasonBytes] = "";
    if (video->module->lendFrame(video->inside, yuv, why, kReasonBytes) != 0) return true;
    reason = why;
    return false;
}

// The callback reads this function without a lock on another thread, so it must be set before the
// first frame is lent.
void VideoOnGivenBack(VideoEncoder* video, std::function<void(const uint8_t* yuv)> givenBack) {
    video->givenBack = std::move(givenBack);
}

bool VideoAddFrame(VideoEncoder* video, const uint8_t* bgr, std::string& reason) {
    if (video->gif != nullptr) return video->gif->Add(bgr, reason);
    if (video->lends) {
        std::vector<uint8_t> copy(bgr, bgr + video->frameBytes);
        // Taken before the move: moving a vector hands over its buffer, so the address stays valid
        // inside the map.
        const uint8_t* lent = copy.data();
        {
            std::lock_guard<std::mutex> lock(video->copiesMutex);
            // The copy is stored before it is lent, since the encoder may give it back before
            // VideoLendFrame returns.
            video->copies.emplace(lent, std::move(copy));
        }
        if (VideoLendFrame(video, lent, reason)) return true;
        std::lock_guard<std::mutex> lock(video->copiesMutex);
        // Does nothing if the copy has already come back.
        video->copies.erase(lent);
        return false;
    }
    char why[kReasonBytes] = "";
    if (video->module->addFrame(video->inside, bgr, why, kReasonBytes) != 0) return true;
    reason = why;
    return false;
}

bool VideoFinish(VideoEncoder* video, std::string& reason) {
    bool ok = true;
    if (video->gif != nullptr) {
        ok = video->gif->Finish(reason);
    } else {
        char why[kReasonBytes] = "";
        ok = video->module->finish(video->inside, why, kReasonBytes) != 0;
        if (!ok) reason = why;
    }
    // Deleted only after finish has returned, because its callbacks still use `video`.
    delete video;
    return ok;
}

// `onFrame` must hold a function, as it is called without a test for an empty one. For an MP4 the
// lambda turns its bool into the 1 or 0 the module's C interface takes.
void VideoWatch(VideoEncoder* video, std::function<bool(int done)> onFrame) {
    video->onFrame = std::move(onFrame);
    if (video->gif != nullptr) {
        video->gif->Watch(video->onFrame);
        return;
    }
    video->module->watch(
        video->inside,
        [](void* context, int done) {
            return static_cast<VideoEncoder*>(context)->onFrame(done) ? 1 : 0;
        },
        video);
}

void VideoAbandon(VideoEncoder* video) {
    // A GIF needs no call of its own: deleting the struct destroys its GifEncoder.
    if (video->gif == nullptr) video->module->abandon(video->inside);
    delete video;
}
