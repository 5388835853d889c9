#include <gtest/gtest.h>

#include <algorithm>

#include "anim/mp4_plan.h"

// How an MP4 is shared out: one encoder on one thread for TARVIK_THREADS=1, a third of the
// threads as encoders of three threads each where the frames of two chunks fit the buffer, one
// encoder on every thread for large frames or a video of one chunk, and the number asked for.
TEST(Mp4Plan, EncodersFollowThreadsFrameSizeAndLength) {
    struct Case {
        const char* name;
        int threads, width, height, frames, fps, asked;
        int encoders, threadsEach, chunkFrames;
    } cases[] = {
        {"one thread", 1, 640, 480, 100, 25, 0, 1, 1, 25},
        {"every core at 640x480", 15, 640, 480, 100, 25, 0, 5, 3, 25},
        {"every core at 1920x1080", 15, 1920, 1080, 100, 25, 0, 5, 3, 25},
        {"two threads", 2, 640, 480, 100, 25, 0, 1, 2, 25},
        {"one second of video", 15, 640, 480, 25, 25, 0, 1, 15, 25},
        {"4000x3000", 15, 4000, 3000, 100, 25, 0, 1, 15, 25},
        {"2560x1440", 15, 2560, 1440, 100, 25, 0, 1, 15, 25},
        {"a slow frame rate keeps ten frames a chunk", 15, 640, 480, 100, 4, 0, 5, 3, 10},
        {"two asked for", 15, 640, 480, 100, 25, 2, 2, 7, 25},
        {"one asked for", 15, 640, 480, 100, 25, 1, 1, 15, 25},
        {"more asked for than threads", 3, 640, 480, 100, 25, 8, 3, 1, 25},
    };
    for (const Case& c : cases) {
        const VideoModulePlan plan =
            PlanMp4(c.threads, c.width, c.height, c.frames, c.fps, c.asked);
        EXPECT_EQ(plan.encoders, c.encoders) << c.name;
        EXPECT_EQ(plan.threadsEach, c.threadsEach) << c.name;
        EXPECT_EQ(plan.chunkFrames, c.chunkFrames) << c.name;
        EXPECT_EQ(plan.frames, c.frames) << c.name;
        // Never more frames lent than the video has, and at least two an encoder.
        EXPECT_LE(plan.bufferedFrames, std::max(c.frames, 2 * c.encoders)) << c.name;
        EXPECT_GE(plan.bufferedFrames, 2 * plan.encoders) << c.name;
    }
}
