// The frames of "Kivo!": the numbered frames of a morph or warp, written as TGA files.
#pragma once

#include <cstdint>

class FrameSink;
class RunReport;
struct RenderOutcome;

// The frame being produced, counted from 0 (frame number currentFrame + 1). The preview sets
// and reads it too.
extern int16_t currentFrame;

// What the caller makes from the frames once they are all on the disk, shown by the same report
// and added to the outcome; false when something asked for could not be made (the user has been
// told).
using AfterFrames = bool (*)(RunReport& report, RenderOutcome& outcome);

// Runs the whole sequence, shown by `report`; returns when done, aborted with Esc, or declined:
// true when every frame was made and `afterFrames` (if any) made all it was asked for. Each frame
// also goes to `sink` (if any) as it is made, which is finished after `afterFrames`; with
// "/NOTGA", a video asked for and no FLI, the frames go to it alone. The way back to the main
// screen comes after that, and the summary of what was written after that.
bool RunSequence(RunReport& report, AfterFrames afterFrames, FrameSink* sink = nullptr);

// Cells between progress bar updates while warping: (rows x cols) div 5, at least 1.
int ProgressPeriod(int rows, int cols);
// The bar width for the pixels done so far: trunc(done / total x 256), at most 256.
int ProgressWidth(uint32_t done, uint32_t total);
