#include "anim/mp4_plan.h"

#include <algorithm>

#include "anim/yuv_frame.h"

namespace {

// The frames lent to the encoders, at most. Chunks come one after the other, so an encoder
// begins only once the frames before its chunk have come: the frames wait meanwhile. A frame
// size for which this holds less than two chunks gets one encoder (x264's threads have rows
// enough there), so that the memory stays near the ffmpeg program's.
constexpr double kLentBytes = 160.0 * 1024 * 1024;
// x264 stops gaining from more threads at about this many (bench/mp4_speed.sh).
constexpr int kThreadsEach = 3;

}  // namespace

VideoModulePlan PlanMp4(int threads, int width, int height, int frames, int fps,
                        int encodersAsked) {
    VideoModulePlan plan{};
    threads = std::max(1, threads);
    // A chunk is a second of video, and at least ten frames: a keyframe to seek to every second.
    plan.chunkFrames = std::max(fps, 10);
    plan.frames = frames;
    const double frameBytes = static_cast<double>(YuvFrameBytes(width, height));
    const int lent = static_cast<int>(std::min(kLentBytes / frameBytes, 1.0 * frames));
    int encoders = threads / kThreadsEach;
    if (lent < 2 * plan.chunkFrames || frames <= plan.chunkFrames) encoders = 1;
    if (encodersAsked > 0) encoders = encodersAsked;
    encoders = std::max(1, std::min(encoders, threads));
    plan.encoders = encoders;
    plan.threadsEach = std::max(1, threads / encoders);
    plan.bufferedFrames = std::max(lent, 2 * encoders);
    return plan;
}
