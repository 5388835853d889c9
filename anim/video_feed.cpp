#include "anim/video_feed.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "anim/yuv_frame.h"
#include "base/settings.h"
#include "image/frame_name.h"
#include "morph/run_report.h"
#include "platform/dos_files.h"
#include "platform/file_sync.h"
#include "platform/keyboard.h"
#include "platform/process.h"

namespace {

// Frames waiting for one encoder. Beyond this the run waits for it, so that memory stays at a
// few frames whatever the length of the run. The MP4's frames wait converted on their workers
// too, so one in the queue keeps its encoder busy.
constexpr size_t kQueuedFrames = 3;
constexpr size_t kQueuedMp4Frames = 1;
// The MP4's encoder opens on its thread while the first frames are made (FFmpeg's libraries take
// some 50 ms to load): up to this much of them wait for it meanwhile, if that is a few frames
// at least (large frames wait as any other time, so that memory stays near ffmpeg's).
constexpr double kFramesWhileOpening = 64.0 * 1024 * 1024;
constexpr size_t kFewestWhileOpening = 4;

void ReportFailure(RunReport& report, const std::string& path, const std::string& reason) {
    char text[400];
    std::snprintf(text, sizeof text, "Couldn't write %s: %s!", path.c_str(), reason.c_str());
    report.Problem(text);
}

}  // namespace

// One video: its encoder on a thread of its own, and the frames queued for it.
struct VideoFeed::Stream {
    VideoFormat format = VideoFormat::Mp4;
    std::string path;
    std::string partial;
    VideoEncoder* video = nullptr;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::vector<uint8_t>> queued;
    std::vector<std::vector<uint8_t>> spare;  // buffers of frames encoded, for the next ones
    std::map<const uint8_t*, std::vector<uint8_t>> lent;  // frames the encoder has yet to take
    bool closing = false;                                 // no more frames come
    std::atomic<bool> cancelled{false};                   // nothing more of this video is wanted
    bool failed = false;
    bool finished = false;  // the thread has finished the file (or given it up)
    bool finishedWell = false;
    std::string reason;
    int expected = 0;             // frames the video is to have
    std::atomic<int> encoded{0};  // frames the encoder has finished, not merely been given
    int added = 0;                // frames handed over, by the run's thread alone
    // The encoder's opening on the thread, for an MP4: how, and how it went.
    int width = 0, height = 0, fps = 0;
    bool opening = false;
    bool openFailed = false;

    // The watch of the encoder's progress, and its lent frames coming back.
    void Watch() {
        // The encoder is asked after every frame it finishes, so that a stop reaches it in the
        // middle of its flush too, not only between the frames it is given.
        VideoWatch(video, [this](int done) {
            encoded.store(done, std::memory_order_release);
            return !cancelled.load();
        });
        if (VideoLends(video))
            VideoOnGivenBack(video, [this](const uint8_t* bytes) { GivenBack(bytes); });
    }

    void Open() {
        std::string why;
        VideoEncoder* opened = VideoOpen(format, partial, width, height, fps, why, expected);
        std::lock_guard<std::mutex> lock(mutex);
        video = opened;
        opening = false;
        if (video != nullptr) {
            Watch();
        } else {
            failed = true;
            openFailed = true;
            reason = why;
        }
        changed.notify_all();
    }

    void Loop() {
        if (opening) Open();
        for (;;) {
            std::vector<uint8_t> frame;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return cancelled || closing || !queued.empty(); });
                if (cancelled) return;
                if (queued.empty()) break;
                frame = std::move(queued.front());
                queued.pop_front();
            }
            // After a failure the frames are still taken, so that the run never waits on it.
            std::string why;
            bool ok = failed;
            if (!failed && VideoLends(video)) {
                // The encoder gives it back once taken, to the spare buffers.
                const uint8_t* bytes = frame.data();
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    lent.emplace(bytes, std::move(frame));
                }
                ok = VideoLendFrame(video, bytes, why);
                if (!ok) GivenBack(bytes);
            } else if (!failed) {
                ok = VideoAddFrame(video, frame.data(), why);
            }
            std::lock_guard<std::mutex> lock(mutex);
            if (!ok) {
                failed = true;
                reason = why;
            }
            if (!frame.empty()) spare.push_back(std::move(frame));
            changed.notify_all();
        }
        FinishFile();
    }

    // Every frame is in: what the encoder still holds and the file's end are written here, so
    // that the program's thread keeps answering the user meanwhile. The file is flushed before
    // it takes its name; the name is given on the program's thread.
    void FinishFile() {
        std::string why = reason;
        bool good = !failed && added == expected;
        if (good) {
            good = VideoFinish(video, why);
        } else {
            if (why.empty()) why = "frames are missing";
            if (video != nullptr) VideoAbandon(video);
        }
        if (good && !platform::SyncPath(partial)) {
            why = std::strerror(errno);
            good = false;
        }
        std::lock_guard<std::mutex> lock(mutex);
        video = nullptr;
        finished = true;
        finishedWell = good;
        reason = why;
        changed.notify_all();
    }

    // A lent frame back from the encoder, maybe on a thread of its own.
    void GivenBack(const uint8_t* bytes) {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = lent.find(bytes);
        if (it == lent.end()) return;
        spare.push_back(std::move(it->second));
        lent.erase(it);
        changed.notify_all();
    }

    void Stop(bool cancel) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            closing = true;
            if (cancel) cancelled = true;
        }
        changed.notify_all();
        if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) thread.join();
    }

    // Stops the thread and removes the unfinished file.
    void Drop() {
        Stop(true);
        if (video != nullptr) VideoAbandon(video);
        video = nullptr;
        if (!partial.empty()) platform::DiscardReplacement(partial);
        partial.clear();
    }
};

namespace {

// The feed of the run, so that a program that ends during it stops its threads before the
// files they write are torn down.
VideoFeed* liveFeed = nullptr;

}  // namespace

std::string VideoFileName(VideoFormat format, const std::string& directory,
                          const std::string& prefix) {
    return JoinPath(directory, prefix + (format == VideoFormat::Mp4 ? ".mp4" : ".gif"));
}

VideoFeed::VideoFeed() {
    static const bool stopsAtEnd = [] {
        platform::AtProgramEnd([] {
            if (liveFeed != nullptr) liveFeed->Abandon();
        });
        return true;
    }();
    (void)stopsAtEnd;
}

VideoFeed::~VideoFeed() {
    Abandon();
    if (liveFeed == this) liveFeed = nullptr;
}

bool VideoFeed::Open(RunReport& report, int frames) {
    Abandon();
    report_ = &report;
    unopened_ = false;
    frames_ = frames;
    width_ = settings.workWidth;
    height_ = settings.workHeight;
    bool ok = true;
    for (const VideoFormat format : {VideoFormat::Mp4, VideoFormat::Gif}) {
        if ((format == VideoFormat::Mp4 ? settings.makeMp4 : settings.makeGif) == 0) continue;
        auto s = std::make_unique<Stream>();
        s->format = format;
        s->expected = frames;
        s->path = VideoFileName(format, settings.outputDir, settings.tgaPrefix);
        // Written beside its final name, so that a failed run leaves no half a file under it and
        // keeps an older complete one.
        if (!platform::BeginReplacement(s->path, s->partial)) {
            ReportFailure(report, s->path, std::strerror(errno));
            ok = false;
            continue;
        }
        s->width = width_;
        s->height = height_;
        s->fps = settings.videoFps;
        // The MP4's libraries load on its thread beside the first frames; a GIF opens at once.
        s->opening = format == VideoFormat::Mp4;
        if (!s->opening) {
            std::string reason;
            s->video =
                VideoOpen(format, s->partial, width_, height_, settings.videoFps, reason, frames);
            if (s->video == nullptr) {
                s->Drop();
                ReportFailure(report, s->path, reason);
                ok = false;
                continue;
            }
            s->Watch();
        }
        Stream* raw = s.get();
        try {
            s->thread = std::thread([raw] { raw->Loop(); });
        } catch (const std::system_error&) {
            s->Drop();
            ReportFailure(report, s->path, "no thread for the encoder");
            ok = false;
            continue;
        }
        streams_.push_back(std::move(s));
    }
    if (!streams_.empty()) liveFeed = this;
    {
        std::lock_guard<std::mutex> lock(preparedMutex_);
        added_ = 0;
        preparing_ = false;
        for (const auto& s : streams_) preparing_ = preparing_ || s->format == VideoFormat::Mp4;
    }
    return ok;
}

void VideoFeed::Prepare(int k, const uint8_t* bottomUp) {
    std::vector<uint8_t> yuv;
    {
        std::lock_guard<std::mutex> lock(preparedMutex_);
        if (!preparing_ || k < added_) return;
        if (!yuvSpare_.empty()) {
            yuv = std::move(yuvSpare_.back());
            yuvSpare_.pop_back();
        }
    }
    yuv.resize(YuvFrameBytes(width_, height_));
    BgrToYuvFrame(bottomUp, width_, height_, yuv.data());
    std::lock_guard<std::mutex> lock(preparedMutex_);
    if (preparing_ && k >= added_) prepared_[k] = std::move(yuv);
}

bool VideoFeed::TakePrepared(int k, std::vector<uint8_t>& yuv) {
    std::lock_guard<std::mutex> lock(preparedMutex_);
    auto it = prepared_.find(k);
    if (it != prepared_.end()) {
        yuv = std::move(it->second);
        prepared_.erase(it);
        return true;
    }
    if (!yuvSpare_.empty()) {
        yuv = std::move(yuvSpare_.back());
        yuvSpare_.pop_back();
    }
    return false;
}

void VideoFeed::StopPreparing() {
    std::lock_guard<std::mutex> lock(preparedMutex_);
    preparing_ = false;
    prepared_.clear();
    yuvSpare_.clear();
}

bool VideoFeed::Active() const {
    return !streams_.empty();
}

void VideoFeed::DropUnopened() {
    for (auto it = streams_.begin(); it != streams_.end();) {
        Stream& s = **it;
        bool failed = false;
        std::string reason;
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            failed = s.openFailed;
            if (failed) reason = s.reason;
        }
        if (!failed) {
            ++it;
            continue;
        }
        s.Drop();
        if (report_ != nullptr) ReportFailure(*report_, s.path, reason);
        unopened_ = true;
        it = streams_.erase(it);
    }
    if (streams_.empty()) {
        StopPreparing();
        if (liveFeed == this) liveFeed = nullptr;
    }
}

void VideoFeed::Add(const uint8_t* bottomUp) {
    const size_t rowBytes = 3 * static_cast<size_t>(width_);
    const int k = added_;
    // A video whose encoder could not be opened is told of as soon as it is known.
    DropUnopened();
    size_t whileOpening = static_cast<size_t>(kFramesWhileOpening /
                                              static_cast<double>(YuvFrameBytes(width_, height_)));
    if (whileOpening < kFewestWhileOpening) whileOpening = kQueuedMp4Frames;
    for (auto& s : streams_) {
        std::vector<uint8_t> frame;
        std::vector<std::vector<uint8_t>> encoded;
        const size_t queueLimit = s->format == VideoFormat::Mp4 ? kQueuedMp4Frames : kQueuedFrames;
        {
            std::unique_lock<std::mutex> lock(s->mutex);
            // A slow encoder holds the run here; the window goes on answering meanwhile (a key
            // stays for the run to read).
            while (!s->changed.wait_for(lock, std::chrono::milliseconds(20), [&] {
                return s->queued.size() < (s->opening ? whileOpening : queueLimit);
            })) {
                lock.unlock();
                platform::KeyWaiting();
                lock.lock();
            }
            encoded.swap(s->spare);
        }
        if (s->format == VideoFormat::Mp4) {
            if (!encoded.empty()) {
                std::lock_guard<std::mutex> lock(preparedMutex_);
                for (auto& buffer : encoded) yuvSpare_.push_back(std::move(buffer));
                encoded.clear();
            }
            // Converted by the frame's worker, or here when nobody did.
            if (!TakePrepared(k, frame)) {
                frame.resize(YuvFrameBytes(width_, height_));
                BgrToYuvFrame(bottomUp, width_, height_, frame.data());
            }
        } else {
            if (!encoded.empty()) {
                frame = std::move(encoded.back());
                encoded.pop_back();
            }
            frame.resize(rowBytes * static_cast<size_t>(height_));
            // The GIF takes the top row first.
            for (int y = 0; y < height_; ++y)
                std::memcpy(frame.data() + rowBytes * static_cast<size_t>(y),
                            bottomUp + rowBytes * static_cast<size_t>(height_ - 1 - y), rowBytes);
        }
        {
            std::lock_guard<std::mutex> lock(s->mutex);
            s->queued.push_back(std::move(frame));
            for (auto& buffer : encoded) s->spare.push_back(std::move(buffer));
        }
        ++s->added;
        s->changed.notify_all();
    }
    std::lock_guard<std::mutex> lock(preparedMutex_);
    added_ = k + 1;
    prepared_.erase(prepared_.begin(), prepared_.lower_bound(added_));
}

bool VideoFeed::Finish(RunReport& report, std::vector<std::string>& made) {
    stopped_ = false;
    report_ = &report;
    if (streams_.empty()) return !unopened_;
    report.AnimationBegin();
    for (auto& s : streams_) {
        {
            std::lock_guard<std::mutex> lock(s->mutex);
            s->closing = true;
        }
        s->changed.notify_all();
    }
    bool ok = true;
    for (auto& s : streams_) {
        // What the run left queued is encoded now; the progress follows it, and the user may
        // stop it with Esc as a run's frames.
        int shown = -1;
        for (;;) {
            // Whether it has finished is read before what it has done, so that the last count
            // is shown before the loop ends.
            bool finished = false;
            {
                std::lock_guard<std::mutex> lock(s->mutex);
                finished = s->finished;
            }
            const int done = std::min(s->encoded.load(std::memory_order_acquire), frames_);
            if (done != shown) {
                // The frame in the encoder's hands, and how many it has finished.
                char text[80];
                std::snprintf(text, sizeof text, "Encoding frame %d of %d",
                              std::min(done + 1, frames_), frames_);
                report.ClearAnimationBox(141, 141, 496, 166);
                report.AnimationText(text);
                report.AnimationBar(done, frames_);
                shown = done;
            }
            if (platform::KeyWaiting() && platform::ReadKey() == platform::kKeyEsc) {
                Abandon();
                stopped_ = true;
                return false;
            }
            if (finished) break;
            std::unique_lock<std::mutex> lock(s->mutex);
            if (!s->finished) s->changed.wait_for(lock, std::chrono::milliseconds(20));
        }
        s->Stop(false);
        std::string reason = s->reason;
        bool good = s->finishedWell;
        if (good && !(platform::CommitReplacement(s->partial, s->path) &&
                      platform::SyncDirectoryOf(s->path))) {
            reason = std::strerror(errno);
            good = false;
        }
        if (good) {
            s->partial.clear();
            made.push_back(s->path);
        } else {
            platform::DiscardReplacement(s->partial);
            s->partial.clear();
            ReportFailure(report, s->path, reason);
            ok = false;
        }
    }
    streams_.clear();
    StopPreparing();
    if (liveFeed == this) liveFeed = nullptr;
    return ok;
}

bool VideoFeed::Stopped() const {
    return stopped_;
}

void VideoFeed::Abandon() {
    StopPreparing();
    for (auto& s : streams_) s->Drop();
    streams_.clear();
    if (liveFeed == this) liveFeed = nullptr;
}
