#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "anim/video_feed.h"
#include "base/settings.h"
#include "morph/run_report.h"
#include "platform/keyboard.h"
#include "tests/image_test_support.h"
#include "tests/process_runner.h"
#include "tests/video_feed_settings.h"

using namespace image_test;

namespace {

// Checks the videos of a run against its TGA frames with independent decoders: ffmpeg for both
// files, Pillow for the GIF. Every decoded frame must be close to its own TGA frame (bounds
// below) and closer to it than to any other frame of the run, so order and flips show.
const char* kCheckVideos = R"PY(
import json, subprocess, sys
import numpy as np
from PIL import Image, ImageSequence

n, w, h, fps = [int(v) for v in sys.argv[1:5]]
tga = [np.asarray(Image.open('KIVO%04d.tga' % (k + 1)).convert('RGB')).astype(float) for k in range(n)]
assert tga[0].shape == (h, w, 3), tga[0].shape

def ffmpeg_frames(name, fw, fh):
    raw = subprocess.run(['ffmpeg', '-loglevel', 'error', '-i', name, '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-'],
                         check=True, capture_output=True).stdout
    assert len(raw) % (fw * fh * 3) == 0, (name, len(raw))
    return [f.astype(float) for f in np.frombuffer(raw, np.uint8).reshape(-1, fh, fw, 3)]

def probe(name):
    out = subprocess.run(['ffprobe', '-v', 'error', '-count_frames', '-select_streams', 'v:0', '-show_entries',
                          'stream=codec_name,pix_fmt,width,height,nb_read_frames,r_frame_rate', '-of', 'json', name],
                         check=True, capture_output=True, text=True).stdout
    return json.loads(out)['streams'][0]

def psnr(a, b):
    return 10 * np.log10(255.0 ** 2 / max(((a - b) ** 2).mean(), 1e-9))

def check(label, frames, min_psnr, max_mean):
    assert len(frames) == n, (label, len(frames))
    for k, f in enumerate(frames):
        own = psnr(f, tga[k])
        mean = np.abs(f - tga[k]).mean()
        assert own >= min_psnr and mean <= max_mean, (label, k, own, mean)
        for j in range(n):
            if j != k and np.abs(tga[j] - tga[k]).mean() > 0:
                assert psnr(f, tga[j]) < own, (label, 'frame', k, 'is closer to', j)
    print(label, 'ok')

# MP4: H.264 in yuv420p; an odd side is one column or row larger, a copy of the last one.
cw, ch = w + (w & 1), h + (h & 1)
s = probe('KIVO.mp4')
assert (s['codec_name'], s['pix_fmt'], s['width'], s['height']) == ('h264', 'yuv420p', cw, ch), s
assert int(s['nb_read_frames']) == n and s['r_frame_rate'] == '%d/1' % fps, s
mp4 = ffmpeg_frames('KIVO.mp4', cw, ch)
check('mp4', [f[:h, :w] for f in mp4], 32.0, 5.0)
if cw > w:
    for f in mp4: assert np.abs(f[:h, w] - f[:h, w - 1]).mean() < 4, 'padding column'

# GIF: looping for ever, every frame lasting 1/fps s (in hundredths), the working size.
s = probe('KIVO.gif')
assert (s['codec_name'], s['width'], s['height'], int(s['nb_read_frames'])) == ('gif', w, h, n), s
check('gif ffmpeg', ffmpeg_frames('KIVO.gif', w, h), 35.0, 3.5)
im = Image.open('KIVO.gif')
assert im.size == (w, h) and im.n_frames == n and im.info.get('loop') == 0, (im.size, im.n_frames, im.info)
durations = [f.info['duration'] for f in ImageSequence.Iterator(im)]
assert all(abs(d - 1000 / fps) <= 10 for d in durations), durations
check('gif Pillow', [np.asarray(f.convert('RGB')).astype(float) for f in ImageSequence.Iterator(Image.open('KIVO.gif'))],
      35.0, 3.5)

# giflib: every image's colour table from giftext -c, its indices raw from giftext -r.
import re
text = subprocess.run(['giftext', '-c', 'KIVO.gif'], check=True, capture_output=True, text=True).stdout
tables = [np.array([[int(c, 16) for c in m] for m in re.findall(r'\d+: (\w\w)h (\w\w)h (\w\w)h', part)], float)
          for part in text.split('Image #')[1:]]
raster = np.frombuffer(subprocess.run(['giftext', '-r', 'KIVO.gif'], check=True, capture_output=True).stdout, np.uint8)
assert len(tables) == n and all(len(t) == 256 for t in tables) and raster.size == n * w * h, (len(tables), raster.size)
check('gif giflib', [tables[k][raster[k * w * h:(k + 1) * w * h]].reshape(h, w, 3) for k in range(n)], 35.0, 3.5)
# ImageMagick, frame by frame.
raw = subprocess.run(['convert', 'KIVO.gif', '-coalesce', '-depth', '8', 'rgb:-'], check=True, capture_output=True).stdout
check('gif ImageMagick', [f.astype(float) for f in np.frombuffer(raw, np.uint8).reshape(-1, h, w, 3)], 35.0, 3.5)
)PY";

}  // namespace

// The MP4 and the GIF of a run decode in ffmpeg and Pillow (the GIF in giflib and ImageMagick
// too) to the run's frame count and size, each frame close to its TGA frame: MP4 at least 32 dB
// PSNR and a mean error of at most 5 per channel, GIF at least 35 dB and at most 3.5, at even and
// odd sizes, any frame rate, from compressed and uncompressed frames.
TEST(AnimVideo, DecodesToTheFramesOfTheRun) {
    REQUIRE_PILLOW();
    REQUIRE_TOOL("ffmpeg");
    REQUIRE_TOOL("ffprobe");
    REQUIRE_TOOL("giftext");
    REQUIRE_TOOL("convert");
    struct Case {
        const char* name;
        std::vector<std::string> words;
        int frames, width, height, fps;
    } cases[] = {
        {"samples' size", {"/N", "6", "/mp4", "/gif"}, 6, 320, 200, 25},
        {"odd size",
         {"/N", "5", "/RX", "161", "/RY", "101", "/MP4", "/GIF", "/fps", "10", "/norle"},
         5,
         161,
         101,
         10},
        {"one frame", {"/N", "1", "/Mp4", "/Gif", "/FPS", "60", "/W"}, 1, 320, 200, 60},
    };
    for (const Case& c : cases) {
        TempDir dir;
        ProcessOptions o;
        o.headless = false;
        o.workDir = dir.str();
        o.args = {SourcePath("samples/FACE.TGA"), SourcePath("samples/CAT.TGA"), "/K"};
        o.args.insert(o.args.end(), c.words.begin(), c.words.end());
        ProcessResult r = RunTarvik(o);
        ASSERT_EQ(r.exitCode, 0) << c.name << "\n" << r.out << r.err;
        EXPECT_NE(r.out.find("Encoding frame " + std::to_string(c.frames) + " of " +
                             std::to_string(c.frames) + "\n"),
                  std::string::npos)
            << c.name << "\n"
            << r.out;
        for (const auto& entry : std::filesystem::directory_iterator(dir.str()))
            EXPECT_NE(entry.path().filename().string().rfind(".KIVO.", 0), 0u)
                << c.name << ": " << entry.path() << " left behind";
        std::string script = dir / "check.py";
        std::ofstream(script) << kCheckVideos;
        std::string log = dir / "check.log";
        int rc = Shell("cd " + Quote(dir.str()) + " && " + kPython + " check.py " +
                       std::to_string(c.frames) + " " + std::to_string(c.width) + " " +
                       std::to_string(c.height) + " " + std::to_string(c.fps) + " >" + Quote(log) +
                       " 2>&1");
        EXPECT_EQ(rc, 0) << c.name << "\n" << ReadText(log);
    }
}

// The GIF's palettes are made side by side on as many threads as TARVIK_THREADS allows; the file
// is the same bytes whatever that number, frames in their order.
TEST(AnimVideo, GifIsTheSameOnAnyNumberOfThreads) {
    std::string first;
    for (const char* threads : {"1", "3", "8"}) {
        TempDir dir;
        ProcessOptions o;
        o.workDir = dir.str();
        o.env = {{"TARVIK_THREADS", threads}};
        o.args = {SourcePath("samples/FACE.TGA"),
                  SourcePath("samples/CAT.TGA"),
                  "/K",
                  "/N",
                  "11",
                  "/RX",
                  "161",
                  "/RY",
                  "103",
                  "/GIF"};
        ProcessResult r = RunTarvik(o);
        ASSERT_EQ(r.exitCode, 0) << threads << "\n" << r.out << r.err;
        const std::string gif = ReadText(dir / "KIVO.gif");
        ASSERT_GT(gif.size(), 11u * 161 * 103 / 4) << threads;
        if (first.empty()) first = gif;
        EXPECT_TRUE(gif == first) << threads << " threads";
    }
}

// The MP4 encoder keeps to TARVIK_THREADS: with 1 the run is the program's thread and the
// video's encoding thread, the encoder starting none of its own; with 3 the encoder's threads
// show (so that the count is seen at all) and stay within its three frame threads and its
// look-ahead, beside the three frame workers.
TEST(AnimVideo, Mp4KeepsToTheThreadsAllowed) {
    struct Case {
        const char* threads;
        size_t least, most;
    } cases[] = {{"1", 2, 2}, {"3", 3, 2 + 3 + 3 + 1}};
    for (const Case& c : cases) {
        TempDir dir;
        ProcessOptions o;
        o.workDir = dir.str();
        o.env = {{"TARVIK_THREADS", c.threads}};
        o.args = {SourcePath("samples/FACE.TGA"), SourcePath("samples/CAT.TGA")};
        o.args.insert(o.args.end(), {"/K", "/N", "30", "/RX", "960", "/RY", "540", "/MP4"});
        size_t most = 0;
        o.whileRunning = [&](int pid) {
            const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
            std::error_code error;
            size_t n = 0;
            for (auto it = std::filesystem::directory_iterator(tasks, error);
                 !error && it != std::filesystem::directory_iterator(); it.increment(error))
                ++n;
            most = std::max(most, n);
        };
        ProcessResult r = RunTarvik(o);
        ASSERT_EQ(r.exitCode, 0) << c.threads << "\n" << r.out << r.err;
        EXPECT_GE(most, c.least) << c.threads;
        EXPECT_LE(most, c.most) << c.threads;
    }
}

namespace {

// The files in `dir`, hidden ones (a partial video) too, by name.
std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // What the test runner keeps of the process.
        if (name != ".script" && name != ".stdout" && name != ".stderr") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

ProcessResult RenderSamples(const std::string& dir, std::vector<std::string> words,
                            std::vector<std::pair<std::string, std::string>> env = {}) {
    ProcessOptions o;
    o.headless = false;
    o.workDir = dir;
    o.args = {SourcePath("samples/FACE.TGA"), SourcePath("samples/CAT.TGA"), "/K"};
    o.args.insert(o.args.end(), words.begin(), words.end());
    o.env = std::move(env);
    return RunTarvik(o);
}

}  // namespace

// "/NOTGA": the frames go from memory to the encoders and no frame file is written; the videos
// decode to the frames a run with files writes, within the same bounds, on workers and on the
// program's own thread.
TEST(AnimVideo, WithoutFrameFilesTheVideosHoldTheSameFrames) {
    REQUIRE_PILLOW();
    REQUIRE_TOOL("ffmpeg");
    REQUIRE_TOOL("ffprobe");
    struct Case {
        const char* name;
        std::vector<std::string> words;
        const char* threads;
        int frames, width, height;
    } cases[] = {
        {"1920x1080 on every core", {"/N", "3", "/RX", "1920", "/RY", "1080"}, "", 3, 1920, 1080},
        {"odd size on one thread",
         {"/N", "4", "/RX", "161", "/RY", "101", "/norle"},
         "1",
         4,
         161,
         101},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::vector<std::pair<std::string, std::string>> env;
        if (c.threads[0] != 0) env.push_back({"TARVIK_THREADS", c.threads});
        ProcessResult files = RenderSamples(dir.str(), c.words, env);
        ASSERT_EQ(files.exitCode, 0) << c.name << "\n" << files.out << files.err;

        const std::string only = dir / "only";
        std::filesystem::create_directory(only);
        std::vector<std::string> words = c.words;
        words.insert(words.end(), {"/mp4", "/GIF", "/notga", "/O", only});
        ProcessResult r = RenderSamples(dir.str(), words, env);
        ASSERT_EQ(r.exitCode, 0) << c.name << "\n" << r.out << r.err;
        EXPECT_EQ(FilesIn(only), (std::vector<std::string>{"KIVO.gif", "KIVO.mp4"})) << c.name;
        EXPECT_NE(r.out.find(std::to_string(c.frames) + " frames made without frame files in " +
                             only + "; videos: KIVO.mp4, KIVO.gif\n"),
                  std::string::npos)
            << c.name << "\n"
            << r.out;
        EXPECT_NE(r.out.find("Encoding frame " + std::to_string(c.frames) + " of " +
                             std::to_string(c.frames) + "\n"),
                  std::string::npos)
            << c.name;
        for (const char* video : {"KIVO.mp4", "KIVO.gif"})
            std::filesystem::rename(only + "/" + video, dir / video);
        std::string script = dir / "check.py";
        std::ofstream(script) << kCheckVideos;
        std::string log = dir / "check.log";
        int rc = Shell("cd " + Quote(dir.str()) + " && " + kPython + " check.py " +
                       std::to_string(c.frames) + " " + std::to_string(c.width) + " " +
                       std::to_string(c.height) + " 25 >" + Quote(log) + " 2>&1");
        EXPECT_EQ(rc, 0) << c.name << "\n" << ReadText(log);
    }
}

// A video that cannot take its name, or a run stopped with Esc, leaves no partial video; the
// other video of the run is still made. Without a video to take them, "/NOTGA" writes the frames
// and says so.
TEST(AnimVideo, FailuresAndEscLeaveNoPartialVideo) {
    {
        TempDir dir;
        std::filesystem::create_directory(dir / "KIVO.mp4");  // the name is taken by a directory
        ProcessResult r = RenderSamples(dir.str(), {"/N", "3", "/MP4", "/GIF", "/NOTGA"});
        EXPECT_NE(r.exitCode, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("Couldn't write " + (dir / "KIVO.mp4")), std::string::npos) << r.out;
        EXPECT_EQ(FilesIn(dir.str()), (std::vector<std::string>{"KIVO.gif", "KIVO.mp4"}));
        EXPECT_TRUE(std::filesystem::is_empty(dir / "KIVO.mp4"));
    }
    for (const char* threads : {"1", "4"}) {
        TempDir dir, state;
        std::string script = "move 320 240\n";
        for (int i = 1; i <= 8; ++i)
            script += "click " + std::to_string(10 + 33 * i) + " 5 right\nclick 5 " +
                      std::to_string(10 + 33 * i) + " right\n";
        script += "click 30 384\nwait 4\nkey Esc\nwait 1\nclick 100 384\nkey y\n";
        ProcessOptions o;
        o.workDir = dir.str();
        o.args = {SourcePath("samples/FACE.TGA"),
                  SourcePath("samples/CAT.TGA"),
                  "/640",
                  "/MP4",
                  "/GIF",
                  "/NOTGA"};
        o.script = script;
        o.env = {{"TARVIK_THREADS", threads}, {"XDG_STATE_HOME", state.str()}};
        ProcessResult r = RunTarvik(o);
        ASSERT_EQ(r.exitCode, 0) << threads << "\n" << r.out << r.err;
        EXPECT_NE(r.out.find("(stopped early)"), std::string::npos) << threads << "\n" << r.out;
        EXPECT_EQ(FilesIn(dir.str()), std::vector<std::string>{}) << threads;
    }
    TempDir dir;
    ProcessResult r = RenderSamples(dir.str(), {"/N", "2", "/NOTGA"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "/NOTGA needs /MP4 or /GIF and no /F: the frames are written\n");
    EXPECT_EQ(FilesIn(dir.str()), (std::vector<std::string>{"KIVO0001.tga", "KIVO0002.tga"}));
}

// After the last frame the feed shows its progress and finishes every file on its own threads
// while the program keeps reading the keyboard; Esc then leaves no video and no temporary file.
TEST(VideoFeed, FinishesEveryVideoOrNoneOnEsc) {
    for (const bool esc : {false, true}) {
        TempDir dir;
        UseVideoFeed(dir, 64, 48, true);
        constexpr int kFrames = 6;
        std::vector<uint8_t> frame(3 * 64 * 48);
        VideoFeed feed;
        testing::internal::CaptureStdout();
        ASSERT_TRUE(feed.Open(UnattendedReport(), kFrames))
            << testing::internal::GetCapturedStdout();
        for (int k = 0; k < kFrames; ++k) {
            for (size_t i = 0; i < frame.size(); ++i)
                frame[i] = static_cast<uint8_t>(i * 7 + k * 40);
            feed.Add(frame.data());
        }
        platform::ClearKeyBuffer();
        if (esc) platform::PushKey(platform::kKeyEsc);
        std::vector<std::string> made;
        const bool ok = feed.Finish(UnattendedReport(), made);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(ok, !esc) << out;
        EXPECT_EQ(feed.Stopped(), esc);
        if (esc) {
            EXPECT_TRUE(made.empty());
            EXPECT_EQ(FilesIn(dir.str()), std::vector<std::string>{}) << "no video, no temporary";
            EXPECT_TRUE(platform::KeyBufferEmpty()) << "the Esc was taken";
        } else {
            EXPECT_EQ(made, (std::vector<std::string>{dir / "KIVO.mp4", dir / "KIVO.gif"}));
            EXPECT_EQ(FilesIn(dir.str()), (std::vector<std::string>{"KIVO.gif", "KIVO.mp4"}));
            EXPECT_NE(out.find("Encoding frame 6 of 6"), std::string::npos) << out;
        }
    }
}

// Frames reach the MP4 in their order whether their worker converted them beforehand (in any
// order, from other threads) or the feed converts them itself into a buffer an earlier frame
// used; each decoded frame has the grey it was given.
TEST(VideoFeed, Mp4FramesAreTheirOwnConvertedOrNot) {
    REQUIRE_TOOL("ffmpeg");
    TempDir dir;
    UseVideoFeed(dir, 64, 48);
    constexpr int kFrames = 8;
    auto grey = [](int k) {
        return std::vector<uint8_t>(3 * 64 * 48, static_cast<uint8_t>(20 + 29 * k));
    };
    VideoFeed feed;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(feed.Open(UnattendedReport(), kFrames));
    // Frames 4 and 2 are converted ahead, on threads of their own; the rest are not.
    for (const int k : {4, 2}) std::thread([&] { feed.Prepare(k, grey(k).data()); }).join();
    for (int k = 0; k < kFrames; ++k) {
        feed.Add(grey(k).data());
        // The encoder hands the buffer back before the next frame comes, to be used again.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    std::vector<std::string> made;
    ASSERT_TRUE(feed.Finish(UnattendedReport(), made));
    testing::internal::GetCapturedStdout();
    std::string raw = dir / "luma.raw";
    ASSERT_EQ(Shell("ffmpeg -loglevel error -i " + Quote(dir / "KIVO.mp4") +
                    " -f rawvideo -pix_fmt yuv420p " + Quote(raw)),
              0);
    const std::vector<uint8_t> yuv = ReadFile(raw);
    constexpr size_t kFrameBytes = 64 * 48 * 3 / 2;
    ASSERT_EQ(yuv.size(), kFrames * kFrameBytes);
    for (int k = 0; k < kFrames; ++k) {
        double sum = 0;  // of its luma plane
        for (size_t i = 0; i < 64 * 48; ++i) sum += yuv[k * kFrameBytes + i];
        EXPECT_NEAR(sum / (64 * 48), 16 + 219.0 * (20 + 29 * k) / 255, 2.0) << "frame " << k;
    }
}

// An encoder's progress is the frames it has finished, not the frames it was given: with its
// threads (and the MP4's lookahead) it holds some back until the end. Its watch sees every
// finished frame once, in order, and a stop during the end's flush is taken at the next frame,
// not after the whole flush.
TEST(VideoEncoder, CountsFinishedFramesAndStopsInTheFlush) {
    setenv("TARVIK_THREADS", "4", 1);
    constexpr int kFrames = 24, kW = 64, kH = 48;
    std::vector<uint8_t> frame(3 * kW * kH);
    for (const VideoFormat format : {VideoFormat::Mp4, VideoFormat::Gif}) {
        const char* name = format == VideoFormat::Mp4 ? "mp4" : "gif";
        for (const bool stop : {false, true}) {
            TempDir dir;
            std::string reason;
            VideoEncoder* video = VideoOpen(format, dir / "v", kW, kH, 25, reason);
            ASSERT_NE(video, nullptr) << name << ": " << reason;
            std::vector<int> seen;
            int stopAt = -1;  // the first count seen in the flush
            bool flushing = false;
            VideoWatch(video, [&](int done) {
                seen.push_back(done);
                if (flushing && stopAt < 0) stopAt = done;
                return !(stop && flushing);
            });
            for (int k = 0; k < kFrames; ++k) {
                for (size_t i = 0; i < frame.size(); ++i)
                    frame[i] = static_cast<uint8_t>(i * 13 + k * 29);
                ASSERT_TRUE(VideoAddFrame(video, frame.data(), reason)) << name << ": " << reason;
            }
            const int given = seen.empty() ? 0 : seen.back();
            EXPECT_LT(given, kFrames) << name << ": some frames are still in the encoder";
            flushing = true;
            const bool ok = VideoFinish(video, reason);
            ASSERT_FALSE(seen.empty()) << name;
            for (size_t i = 0; i < seen.size(); ++i)
                EXPECT_EQ(seen[i], static_cast<int>(i) + 1) << name << ": one at a time";
            if (stop) {
                EXPECT_FALSE(ok) << name;
                EXPECT_EQ(reason, "stopped") << name;
                EXPECT_EQ(seen.back(), stopAt) << name << ": nothing more after the stop";
                EXPECT_LT(seen.back(), kFrames) << name;
            } else {
                EXPECT_TRUE(ok) << name << ": " << reason;
                EXPECT_EQ(seen.back(), kFrames) << name;
            }
        }
    }
    unsetenv("TARVIK_THREADS");
}

namespace {

// Says nothing; marks when the videos' progress first reaches `frame` (and presses Esc then,
// when asked to).
class EscAtFrame final : public RunReport {
  public:
    EscAtFrame(int frame, bool esc) : frame_(frame), esc_(esc) {}
    bool GoOnWithoutCoprocessor() override { return true; }
    void Begin() override {}
    void Notice(const char*) override {}
    void Caption(const char*) override {}
    void Bar(int, int) override {}
    void WarpTime(double) override {}
    void Combining() override {}
    void FrameDone(double) override {}
    std::string Place(const std::string& directory) const override { return directory; }
    void Failure(const std::string&, const std::string&) override {}
    void Problem(const char*) override {}
    void Finished() override {}
    void BackToScreen() override {}
    void AnimationBegin() override {}
    void AnimationText(const char* text) override {
        int n = 0;
        if (reached || std::sscanf(text, "Encoding frame %d", &n) != 1 || n < frame_) return;
        reached = true;
        at = std::chrono::steady_clock::now();
        if (esc_) platform::PushKey(platform::kKeyEsc);
    }
    void ClearAnimationBox(int, int, int, int) override {}

    bool reached = false;
    std::chrono::steady_clock::time_point at;

  private:
    int frame_;
    bool esc_;
};

}  // namespace

// Esc while the MP4 encoder flushes the frames it holds back (its lookahead: no more than a
// few of 40 have come out when the last is given) is taken at its next frame: the feed stops
// in a fraction of the time the rest of the flush takes.
TEST(VideoFeed, EscDuringTheFlushStopsAtOnce) {
    setenv("TARVIK_THREADS", "2", 1);
    // A preset with a lookahead, so that there is a flush to stop.
    setenv("TARVIK_MP4_PRESET", "fast", 1);
    constexpr int kFrames = 40, kW = 1280, kH = 720, kInTheFlush = 12;
    std::vector<uint8_t> frame(3 * kW * kH);
    double seconds[2] = {};
    for (const bool esc : {false, true}) {
        TempDir dir;
        UseVideoFeed(dir, kW, kH);
        VideoFeed feed;
        EscAtFrame report(kInTheFlush, esc);
        ASSERT_TRUE(feed.Open(report, kFrames));
        for (int k = 0; k < kFrames; ++k) {
            for (size_t i = 0; i < frame.size(); ++i)
                frame[i] = static_cast<uint8_t>((i % 1913) * 3 + k * 11);
            feed.Add(frame.data());
        }
        platform::ClearKeyBuffer();
        std::vector<std::string> made;
        const bool ok = feed.Finish(report, made);
        ASSERT_TRUE(report.reached) << esc;
        seconds[esc] =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - report.at).count();
        EXPECT_EQ(ok, !esc);
        EXPECT_EQ(FilesIn(dir.str()).size(), esc ? 0u : 1u) << "no video and no temporary file";
    }
    settings = Settings{};
    unsetenv("TARVIK_THREADS");
    unsetenv("TARVIK_MP4_PRESET");
    EXPECT_LT(seconds[1], seconds[0] / 3)
        << "stopped in " << seconds[1] << " s; the rest of the flush took " << seconds[0] << " s";
}
