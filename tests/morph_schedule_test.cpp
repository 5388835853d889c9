/*
 * Checks the figures behind a frame sequence: how far warp and fade have got at a frame index, how
 * two rows of bytes blend, and what file names and progress bar get. Both midpoint tests steer the
 * functions through the global settings, so they start from a default Settings and set a midpoint
 * before the calls that depend on it. Expected numbers stand beside the calls as plain formulas or
 * tables.
 */
#include <gtest/gtest.h>

#include "base/settings.h"
#include "image/frame_name.h"
#include "morph/frame_compose.h"
#include "morph/frame_schedule.h"
#include "morph/frame_sequence.h"

TEST(FrameSchedule, WarpFractionForTheThreeKindsOfMidpoint) {
    settings = Settings{};
    for (int f = 0; f < 20; ++f) {
        settings.frames.warpMidpoint = 50;
        EXPECT_DOUBLE_EQ(WarpFraction(f, 20), f / 20.0) << "midpoint 50, f " << f;
        settings.frames.warpMidpoint = 100;
        EXPECT_DOUBLE_EQ(WarpFraction(f, 20), f / 40.0) << "midpoint 100, f " << f;
        // Midpoint 0 gives no ramp: the fraction stands at 0.5 for the first half of the frames
        // and jumps to 1 at index 10 of 20.
        settings.frames.warpMidpoint = 0;
        EXPECT_DOUBLE_EQ(WarpFraction(f, 20), f < 10 ? 0.5 : 1.0) << "midpoint 0, f " << f;
    }
    settings.frames.warpMidpoint = 25;  // Q = 10, P = 5
    EXPECT_DOUBLE_EQ(WarpFraction(4, 20), 0.4);
    EXPECT_DOUBLE_EQ(WarpFraction(5, 20), 0.5);
    // Index 11 lies 6 past P, and the last 0.5 is spread over the 15 steps after P, so 6/30 = 0.2
    // is added and the result is 0.7.
    EXPECT_DOUBLE_EQ(WarpFraction(11, 20), 0.5 + 6.0 / 30);
    EXPECT_DOUBLE_EQ(WarpFraction(20, 20), 1.0);
    settings.frames.warpMidpoint = 50;
    EXPECT_DOUBLE_EQ(WarpFraction(19, 20), 0.95) << "the last frame of a full sequence";
    EXPECT_DOUBLE_EQ(WarpFraction(30, 20), 1.0) << "clamped";
}

TEST(FrameSchedule, FadeWeightsForTheThreeKindsOfMidpoint) {
    settings = Settings{};
    for (int f = 0; f < 20; ++f) {
        settings.frames.fadeMidpoint = 50;
        FadePercent w = FadeWeights(f, 20);
        const double l = f / 20.0;
        EXPECT_EQ(w.a, static_cast<int>((1 - l) * 100)) << "midpoint 50, f " << f;
        EXPECT_EQ(w.b, static_cast<int>(l * 100)) << "midpoint 50, f " << f;
        // Each weight is cut to a whole percent on its own, so the sum may drop to 99, as 52 and
        // 47 do below.
        EXPECT_LE(w.a + w.b, 100);

        settings.frames.fadeMidpoint = 0;
        w = FadeWeights(f, 20);
        // At f = 2 this gives 80 - 50 = 30 and 20 + 50 = 70; at f = 7 it gives -20 and 120, hence
        // the clamps to 0 and 100.
        int a = static_cast<int>(100 * (1 - f / 10.0)) - 50, b = static_cast<int>(10.0 * f) + 50;
        EXPECT_EQ(w.a, a < 0 ? 0 : a) << "midpoint 0, f " << f;
        EXPECT_EQ(w.b, b > 100 ? 100 : b) << "midpoint 0, f " << f;
        if (f >= 5) {
            EXPECT_EQ(w.a, 0) << f;
            EXPECT_EQ(w.b, 100) << f;
        }
    }
    settings.frames.fadeMidpoint = 50;
    EXPECT_EQ(FadeWeights(0, 20).a, 100);
    EXPECT_EQ(FadeWeights(0, 20).b, 0);
    const struct {
        int midpoint, f;
        int a, b;
    } cases[] = {
        {100, 10, 75, 25},  // Q = 40, P = 20 >= f: l = 0.25
        {100, 19, 52, 47},  // l = 0.475: a = trunc(52.5), b = trunc(47.5)
        {25, 5, 50, 50},    // P = 5 >= f
        {25, 11, 30, 70},   // m = 6/30 = 0.2: a = 80 - 50, b = 20 + 50
        {25, 19, 3, 96},    // m = 14/30: a = trunc(53.33) - 50, b = trunc(46.67) + 50
    };
    for (const auto& c : cases) {
        settings.frames.fadeMidpoint = static_cast<int16_t>(c.midpoint);
        FadePercent w = FadeWeights(static_cast<int16_t>(c.f), 20);
        EXPECT_EQ(w.a, c.a) << "midpoint " << c.midpoint << " f " << c.f;
        EXPECT_EQ(w.b, c.b) << "midpoint " << c.midpoint << " f " << c.f;
    }
}

TEST(FrameSchedule, ComposedBytesTruncateEachHalf) {
    const uint8_t left[] = {255, 255, 0, 10, 99, 200, 1};
    const uint8_t right[] = {0, 255, 255, 30, 1, 100, 1};
    const struct {
        int a, b;
        uint8_t out[7];
    } cases[] = {
        {50, 50, {127, 254, 127, 20, 49, 150, 0}},
        {100, 0, {255, 255, 0, 10, 99, 200, 1}},
        {0, 100, {0, 255, 255, 30, 1, 100, 1}},
        {95, 5, {242, 254, 12, 10, 94, 195, 0}},
    };
    for (const auto& c : cases) {
        uint8_t out[7] = {};
        // The length counts bytes, not pixels. Each product is divided before the sum, so 99 and 1
        // at 50/50 give 49 + 0 = 49, not 50.
        ComposeRow(out, left, right, 7, c.a, c.b);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(out[i], c.out[i]) << c.a << "/" << c.b << " byte " << i;
    }
}

TEST(FrameSchedule, FrameFileNamesAndProgressFigures) {
    const struct {
        int frame;
        const char* name;
    } cases[] = {{1, "out/KIVO0001.tga"},
                 {7, "out/KIVO0007.tga"},
                 {123, "out/KIVO0123.tga"},
                 {9999, "out/KIVO9999.tga"},
                 {12345, "out/KIVO12345.tga"}};
    for (const auto& c : cases) EXPECT_EQ(FrameFileName("out", "KIVO", c.frame), c.name);
    // The three figures fit a fifth of the points, but at least 1: 100 / 5 = 20, while 4 / 5 would
    // be 0.
    EXPECT_EQ(ProgressPeriod(2, 2), 1) << "4 cells points: below 5";
    EXPECT_EQ(ProgressPeriod(10, 10), 20);
    EXPECT_EQ(ProgressPeriod(3, 3), 1);
    EXPECT_EQ(ProgressWidth(0, 1000), 0);
    EXPECT_EQ(ProgressWidth(500, 1000), 128);
    // 999 * 256 / 1000 is 255.7, cut to 255; 1300 of 1000 would be 332 and is held at 256.
    EXPECT_EQ(ProgressWidth(999, 1000), 255);
    EXPECT_EQ(ProgressWidth(1300, 1000), 256) << "at most the bar";
}
