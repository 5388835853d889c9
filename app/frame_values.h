// The frame panel's values: one click steps one value and keeps the others consistent.
#pragma once

#include "base/frame_rows.h"
#include "base/settings.h"

constexpr int16_t kMaxTotalFrames = 32767;

// Which value boxes must be shown again after a step. When `changed` is false the click
// stops there: no drawing and no wait.
struct FrameStep {
    bool changed = false;
    bool showRow = false;
    bool showStart = false;
    bool showEnd = false;
};

// Steps the value of `row` by `step` (-1 left button, +1 right button).
FrameStep StepFrameValue(FrameParams& frames, int row, int step);
