/*
 * Applies one step to one frame value and keeps 1 <= start <= end <= total, with both midpoints
 * within 0 to 100. A step past a limit leaves the value at that limit and returns with `changed`
 * false, which tells the caller to draw nothing.
 */
#include "app/frame_values.h"

namespace {

// Steps a value within [low, high]; a step out of range is pulled back and stops the click.
bool StepWithin(int16_t& value, int step, int low, int high) {
    // Added as an int, so 32767 + 1 is compared as 32768 before anything is narrowed to 16 bits.
    int next = value + step;
    if (next < low) {
        value = static_cast<int16_t>(low);
        return false;
    }
    if (next > high) {
        value = static_cast<int16_t>(high);
        return false;
    }
    value = static_cast<int16_t>(next);
    return true;
}

}  // namespace

FrameStep StepFrameValue(FrameParams& f, int row, int step) {
    FrameStep result;
    switch (row) {
        case RowTotal: {
            int next = f.totalFrames + step;
            if (next < 1) {
                f.totalFrames = 1;
                return result;
            }
            // The count is a 16-bit value: it stops at its largest instead of wrapping round.
            if (next > kMaxTotalFrames) {
                f.totalFrames = kMaxTotalFrames;
                return result;
            }
            f.totalFrames = static_cast<int16_t>(next);
            // A smaller total pulls the end and the start down with it: with all three at 10, a
            // step of -1 makes them all 9 and sets both show flags.
            if (f.endFrame > f.totalFrames) {
                f.endFrame = f.totalFrames;
                result.showEnd = true;
            }
            if (f.startFrame > f.totalFrames) {
                f.startFrame = f.totalFrames;
                result.showStart = true;
            }
            break;
        }
        case RowStart:
            // The start may meet the end but not pass it: with both at 5, a step of +1 leaves 5.
            if (!StepWithin(f.startFrame, step, 1, f.endFrame)) return result;
            break;
        case RowEnd:
            if (!StepWithin(f.endFrame, step, f.startFrame, f.totalFrames)) return result;
            break;
        case RowFade:
            if (!StepWithin(f.fadeMidpoint, step, 0, 100)) return result;
            break;
        case RowWarp:
            if (!StepWithin(f.warpMidpoint, step, 0, 100)) return result;
            break;
        default:
            return result;
    }
    result.changed = true;
    result.showRow = true;
    return result;
}
