/*
 * Runs a table of single steps through StepFrameValue and checks both the resulting values and the
 * flags it returns. Each case starts from a fresh set of frame values, steps one row by -1, 0 or
 * +1, and compares all five fields afterwards. The table pins the limits: total from 1 to 32767,
 * start no higher than end, end no higher than total, fade and warp from 0 to 100. The cases share
 * no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "app/frame_values.h"

namespace {

// Takes plain ints so that the table can use bare literals; the casts narrow to 16 bits, so
// arguments must not exceed 32767.
FrameParams Params(int total, int start, int end, int fade = 50, int warp = 50) {
    FrameParams f;
    f.totalFrames = static_cast<int16_t>(total);
    f.startFrame = static_cast<int16_t>(start);
    f.endFrame = static_cast<int16_t>(end);
    f.fadeMidpoint = static_cast<int16_t>(fade);
    f.warpMidpoint = static_cast<int16_t>(warp);
    return f;
}

// Compares field by field, so a field added to FrameParams goes unchecked until it is listed here.
bool Same(const FrameParams& a, const FrameParams& b) {
    return a.totalFrames == b.totalFrames && a.startFrame == b.startFrame &&
           a.endFrame == b.endFrame && a.fadeMidpoint == b.fadeMidpoint &&
           a.warpMidpoint == b.warpMidpoint;
}

}  // namespace

TEST(FrameValues, StepsAndClamps) {
    const struct {
        const char* name;
        FrameParams before;
        int row, step;
        FrameParams after;
        // showStart and showEnd are expected only when a step of the total drags those values
        // along: 5, 5, 5 stepped down gives 4, 4, 4 and sets both, while 20, 1, 20 gives 19, 1, 19
        // and sets only showEnd.
        bool changed, showStart, showEnd;
    } cases[] = {
        {"total up", Params(20, 1, 20), RowTotal, +1, Params(21, 1, 20), true, false, false},
        {"total 1 stays at 1", Params(1, 1, 1), RowTotal, -1, Params(1, 1, 1), false, false, false},
        {"total below end pulls end", Params(20, 1, 20), RowTotal, -1, Params(19, 1, 19), true,
         false, true},
        {"total stops at 32767", Params(32767, 1, 32767), RowTotal, +1, Params(32767, 1, 32767),
         false, false, false},
        {"total up to 32767", Params(32766, 3, 9), RowTotal, +1, Params(32767, 3, 9), true, false,
         false},
        {"end up to a total of 32767", Params(32767, 1, 32766), RowEnd, +1, Params(32767, 1, 32767),
         true, false, false},
        {"total below start pulls both", Params(5, 5, 5), RowTotal, -1, Params(4, 4, 4), true, true,
         true},
        {"start equal to end: right click", Params(20, 7, 7), RowStart, +1, Params(20, 7, 7), false,
         false, false},
        {"start 1: left click", Params(20, 1, 20), RowStart, -1, Params(20, 1, 20), false, false,
         false},
        {"start up", Params(20, 1, 20), RowStart, +1, Params(20, 2, 20), true, false, false},
        {"end equal to start: left click", Params(20, 7, 7), RowEnd, -1, Params(20, 7, 7), false,
         false, false},
        {"end at total: right click", Params(20, 1, 20), RowEnd, +1, Params(20, 1, 20), false,
         false, false},
        {"end down", Params(20, 1, 20), RowEnd, -1, Params(20, 1, 19), true, false, false},
        {"fade 100 right", Params(20, 1, 20, 100), RowFade, +1, Params(20, 1, 20, 100), false,
         false, false},
        {"fade 0 left", Params(20, 1, 20, 0), RowFade, -1, Params(20, 1, 20, 0), false, false,
         false},
        {"fade up", Params(20, 1, 20, 50), RowFade, +1, Params(20, 1, 20, 51), true, false, false},
        {"warp 0 left", Params(20, 1, 20, 50, 0), RowWarp, -1, Params(20, 1, 20, 50, 0), false,
         false, false},
        {"warp 100 right", Params(20, 1, 20, 50, 100), RowWarp, +1, Params(20, 1, 20, 50, 100),
         false, false, false},
        {"warp down", Params(20, 1, 20, 50, 50), RowWarp, -1, Params(20, 1, 20, 50, 49), true,
         false, false},
        {"no step", Params(20, 1, 20), RowFade, 0, Params(20, 1, 20), true, false, false},
    };
    for (const auto& c : cases) {
        // StepFrameValue changes its argument in place, so it gets a copy of the const case.
        FrameParams f = c.before;
        FrameStep s = StepFrameValue(f, c.row, c.step);
        EXPECT_TRUE(Same(f, c.after)) << c.name;
        EXPECT_EQ(s.changed, c.changed) << c.name;
        // The stepped row is to be redrawn exactly when the step counts as a change, so the table
        // needs no separate column; a step of 0 counts as one too.
        EXPECT_EQ(s.showRow, c.changed) << c.name;
        EXPECT_EQ(s.showStart, c.showStart) << c.name;
        EXPECT_EQ(s.showEnd, c.showEnd) << c.name;
    }
}
