#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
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

// Checks an MP4 made in chunks by several encoders (chunked.mp4) and one of the same frames by
// one encoder (one.mp4) against the run's TGA frames. Both decode without a word from ffmpeg,
// their packets carry every frame's time once with decoding times that only grow, and each
// decoded frame (in ffmpeg and in OpenCV) is within 32 dB of its own TGA frame; the chunks
// start with keyframes a second apart, and cost no more than half a decibel of the mean against
// one encoder. (The frames of a morph this long lie too close together to be told apart by
// their decoding: the feed test above names each frame.)
const char* kCheckChunks = R"PY(
import json, subprocess, sys
import numpy as np
from PIL import Image
import cv2

n, fps, bframes = [int(v) for v in sys.argv[1:4]]
tga = [np.asarray(Image.open('KIVO%04d.tga' % (k + 1)).convert('RGB')).astype(float) for k in range(n)]
h, w = tga[0].shape[:2]

def psnr(a, b):
    return 10 * np.log10(255.0 ** 2 / max(((a - b) ** 2).mean(), 1e-9))

def check(label, frames):
    assert len(frames) == n, (label, len(frames))
    own = []
    for k, f in enumerate(frames):
        own.append(psnr(f, tga[k]))
        assert own[-1] >= 32, (label, k, own[-1])
    return float(np.mean(own))

def ffmpeg_frames(name):
    r = subprocess.run(['ffmpeg', '-v', 'error', '-i', name, '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-'],
                       capture_output=True)
    assert r.returncode == 0 and r.stderr == b'', (name, r.stderr)
    return [f.astype(float) for f in np.frombuffer(r.stdout, np.uint8).reshape(-1, h, w, 3)]

def opencv_frames(name):
    video, frames = cv2.VideoCapture(name), []
    while True:
        ok, f = video.read()
        if not ok:
            return frames
        frames.append(f[:, :, ::-1].astype(float))

def packets(name):
    out = subprocess.run(['ffprobe', '-v', 'error', '-select_streams', 'v:0', '-show_packets', '-show_entries',
                          'packet=pts_time,dts_time,flags', '-of', 'json', name],
                         check=True, capture_output=True, text=True).stdout
    return json.loads(out)['packets']

means = {}
for name in ('chunked.mp4', 'one.mp4'):
    r = subprocess.run(['ffmpeg', '-v', 'error', '-i', name, '-f', 'null', '-'], capture_output=True, text=True)
    assert r.returncode == 0 and r.stderr == '', (name, r.stderr)
    p = packets(name)
    pts = [round(float(q['pts_time']) * fps) for q in p]
    dts = [float(q['dts_time']) for q in p]
    assert sorted(pts) == list(range(n)), (name, pts)
    assert all(a < b for a, b in zip(dts, dts[1:])), (name, 'decoding times', dts)
    assert all(d <= float(q['pts_time']) + 1e-9 for d, q in zip(dts, p)), (name, 'decoded after shown')
    # The slower preset's B-frames are decoded before they are shown.
    assert any(d < float(q['pts_time']) - 1e-9 for d, q in zip(dts, p)) == bool(bframes), name
    means[name] = check(name, ffmpeg_frames(name))
    if name == 'chunked.mp4':
        keys = sorted(t for t, q in zip(pts, p) if 'K' in q['flags'])
        assert {0, fps, 2 * fps} <= set(keys) and len(keys) >= 4, keys
        check('chunked.mp4 in OpenCV', opencv_frames(name))
assert means['chunked.mp4'] >= means['one.mp4'] - 0.5, means
print(means)
)PY";

// Frame k of the feed test: grey 30 + 4k under a checker of +-12 that moves a pixel a frame (so
// that the encoder has motion to predict), whose mean is nothing: a frame's mean brightness
// names it.
std::vector<uint8_t> NamedFrame(int k, int w, int h) {
    std::vector<uint8_t> bgr(3 * static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int level = 30 + 4 * k + ((((x + k) / 4) + (y / 4)) % 2 == 0 ? 12 : -12);
            for (int c = 0; c < 3; ++c)
                bgr[3 * (static_cast<size_t>(y) * w + x) + c] = static_cast<uint8_t>(level);
        }
    return bgr;
}

// Reads the frames back from the feed test's video by their brightness, in ffmpeg and in
// OpenCV, and its packets' times.
const char* kCheckNamed = R"PY(
import json, subprocess, sys
import numpy as np
import cv2

n, fps, w, h, bframes = [int(v) for v in sys.argv[1:6]]
r = subprocess.run(['ffmpeg', '-v', 'error', '-i', 'KIVO.mp4', '-f', 'null', '-'], capture_output=True, text=True)
assert r.returncode == 0 and r.stderr == '', r.stderr

def name(grey):  # the frame whose grey this is
    return int(round((grey - 30) / 4))

# The luma planes as stored, in BT.601 limited range.
raw = subprocess.run(['ffmpeg', '-v', 'error', '-i', 'KIVO.mp4', '-f', 'rawvideo', '-pix_fmt', 'yuv420p', '-'],
                     check=True, capture_output=True).stdout
planes = np.frombuffer(raw, np.uint8).reshape(-1, h * w * 3 // 2)[:, :h * w].astype(float)
names = [name((f.mean() - 16) * 255 / 219) for f in planes]
assert names == list(range(n)), ('ffmpeg', names)

video, names = cv2.VideoCapture('KIVO.mp4'), []
while True:
    ok, f = video.read()
    if not ok:
        break
    names.append(name(f.astype(float).mean()))
assert names == list(range(n)), ('OpenCV', names)

out = subprocess.run(['ffprobe', '-v', 'error', '-select_streams', 'v:0', '-show_packets', '-show_entries',
                      'packet=pts_time,dts_time,flags', '-of', 'json', 'KIVO.mp4'],
                     check=True, capture_output=True, text=True).stdout
p = json.loads(out)['packets']
pts = [float(q['pts_time']) for q in p]
dts = [float(q['dts_time']) for q in p]
assert sorted(round(t * fps) for t in pts) == list(range(n)), pts
assert all(a < b for a, b in zip(dts, dts[1:])), ('decoding times', dts)
assert all(d <= t + 1e-9 for d, t in zip(dts, pts)), 'decoded after shown'
assert any(d < t - 1e-9 for d, t in zip(dts, pts)) == bool(bframes), 'B-frames'
keys = sorted(round(t * fps) for t, q in zip(pts, p) if 'K' in q['flags'])
assert {0, fps, 2 * fps} <= set(keys) and len(keys) >= 4, keys
print('ok', keys)
)PY";

// Settings for an MP4-only feed of w x h frames at `fps` into `dir`.
void UseMp4Feed(const TempDir& dir, int w, int h, int fps) {
    UseVideoFeed(dir, w, h);
    settings.videoFps = fps;
}

}  // namespace

// The frames a run hands the feed come out of a video of several chunks each in its place and
// at its time, with and without B-frames, in ffmpeg and in OpenCV: a chunk swapped, or a frame
// shown at another's time, names another frame.
TEST(Mp4Chunks, TheFeedsFramesKeepTheirPlaces) {
    REQUIRE_TOOL("ffmpeg");
    REQUIRE_TOOL("ffprobe");
    if (Shell(std::string(kPython) + " -c 'import cv2' 2>/dev/null") != 0)
        GTEST_SKIP() << "no OpenCV for " << kPython << " (Debian's python3-opencv)";
    constexpr int kFrames = 45, kFps = 10, kW = 128, kH = 96;
    struct Case {
        const char* name;
        const char* encoders;
        const char* preset;
        bool bframes;
    } cases[] = {{"two encoders", "2", "ultrafast", false}, {"three, B-frames", "3", "fast", true}};
    for (const Case& c : cases) {
        setenv("TARVIK_THREADS", "6", 1);
        setenv("TARVIK_MP4_ENCODERS", c.encoders, 1);
        setenv("TARVIK_MP4_PRESET", c.preset, 1);
        TempDir dir;
        UseMp4Feed(dir, kW, kH, kFps);
        VideoFeed feed;
        testing::internal::CaptureStdout();
        ASSERT_TRUE(feed.Open(UnattendedReport(), kFrames)) << c.name;
        for (int k = 0; k < kFrames; ++k) feed.Add(NamedFrame(k, kW, kH).data());
        std::vector<std::string> made;
        const bool ok = feed.Finish(UnattendedReport(), made);
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(ok) << c.name << "\n" << out;
        std::ofstream(dir / "check.py") << kCheckNamed;
        const std::string log = dir / "check.log";
        const int rc = Shell("cd " + Quote(dir.str()) + " && " + kPython + " check.py " +
                             std::to_string(kFrames) + " " + std::to_string(kFps) + " " +
                             std::to_string(kW) + " " + std::to_string(kH) + " " +
                             (c.bframes ? "1" : "0") + " >" + Quote(log) + " 2>&1");
        EXPECT_EQ(rc, 0) << c.name << "\n" << ReadText(log);
    }
    settings = Settings{};
    unsetenv("TARVIK_THREADS");
    unsetenv("TARVIK_MP4_ENCODERS");
    unsetenv("TARVIK_MP4_PRESET");
}

// A run's MP4 of several chunks, encoded by two or three encoders side by side (with and
// without B-frames), holds every frame at its time, within half a decibel of the same frames by
// one encoder, and is the same bytes from one run to the next.
TEST(Mp4Chunks, ARunsVideoMatchesOneEncoders) {
    REQUIRE_PILLOW();
    REQUIRE_TOOL("ffmpeg");
    REQUIRE_TOOL("ffprobe");
    if (Shell(std::string(kPython) + " -c 'import cv2' 2>/dev/null") != 0)
        GTEST_SKIP() << "no OpenCV for " << kPython << " (Debian's python3-opencv)";
    constexpr int kFrames = 45, kFps = 10;
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> env;
        bool bframes;
    } cases[] = {
        {"two encoders of six threads", {{"TARVIK_THREADS", "6"}}, false},
        {"three encoders, B-frames",
         {{"TARVIK_THREADS", "6"}, {"TARVIK_MP4_ENCODERS", "3"}, {"TARVIK_MP4_PRESET", "fast"}},
         true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::string first;
        for (const char* encoders : {"", "", "1"}) {
            ProcessOptions o;
            o.workDir = dir.str();
            o.env = c.env;
            if (encoders[0] != 0) o.env.push_back({"TARVIK_MP4_ENCODERS", encoders});
            o.args = {SourcePath("samples/FACE.TGA"),
                      SourcePath("samples/CAT.TGA"),
                      "/K",
                      "/N",
                      std::to_string(kFrames),
                      "/RX",
                      "160",
                      "/RY",
                      "120",
                      "/FPS",
                      std::to_string(kFps),
                      "/MP4"};
            ProcessResult r = RunTarvik(o);
            ASSERT_EQ(r.exitCode, 0) << c.name << "\n" << r.out << r.err;
            // The progress counts the frames in the file, in order, to the last.
            EXPECT_NE(r.out.find("Encoding frame 45 of 45\n"), std::string::npos) << c.name << "\n"
                                                                                  << r.out;
            if (encoders[0] == 0 && first.empty()) {
                first = ReadText(dir / "KIVO.mp4");
                continue;
            }
            if (encoders[0] == 0) {
                EXPECT_TRUE(ReadText(dir / "KIVO.mp4") == first)
                    << c.name << ": not the same bytes";
            }
            std::filesystem::rename(dir / "KIVO.mp4",
                                    dir / (encoders[0] != 0 ? "one.mp4" : "chunked.mp4"));
        }
        std::ofstream(dir / "check.py") << kCheckChunks;
        const std::string log = dir / "check.log";
        const int rc = Shell("cd " + Quote(dir.str()) + " && " + kPython + " check.py " +
                             std::to_string(kFrames) + " " + std::to_string(kFps) + " " +
                             (c.bframes ? "1" : "0") + " >" + Quote(log) + " 2>&1");
        EXPECT_EQ(rc, 0) << c.name << "\n" << ReadText(log);
    }
}

// Esc while the encoders finish their chunks leaves no video and no temporary file, and
// the feed says it was stopped.
TEST(Mp4Chunks, EscLeavesNoVideo) {
    setenv("TARVIK_THREADS", "6", 1);
    constexpr int kFrames = 45, kW = 128, kH = 96;
    TempDir dir;
    UseMp4Feed(dir, kW, kH, 10);
    VideoFeed feed;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(feed.Open(UnattendedReport(), kFrames));
    for (int k = 0; k < kFrames; ++k) feed.Add(NamedFrame(k, kW, kH).data());
    platform::ClearKeyBuffer();
    platform::PushKey(platform::kKeyEsc);
    std::vector<std::string> made;
    const bool ok = feed.Finish(UnattendedReport(), made);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ok);
    EXPECT_TRUE(feed.Stopped());
    EXPECT_TRUE(made.empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir.str())) << "no video, no temporary";
    settings = Settings{};
    unsetenv("TARVIK_THREADS");
}
