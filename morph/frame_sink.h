// What a run hands its frames to besides their files (the videos), in frame order, as they are
// made, so that nothing is read back from the frame files and a run may write none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class RunReport;

class FrameSink {
  public:
    virtual ~FrameSink() = default;
    // Before the first frame, `frames` of the working size. False when something it was asked
    // for cannot be made (the user has been told through `report`).
    virtual bool Open(RunReport& report, int frames) = 0;
    // Whether it takes the frames at all.
    virtual bool Active() const = 0;
    // Work on frame k of the run (from 0) that needs no other frame, done on the thread that
    // made it, beside other frames' and before the frame's Add; a frame may also come without.
    virtual void Prepare(int k, const uint8_t* bottomUp) {
        (void)k;
        (void)bottomUp;
    }
    // The next frame as its file holds it: blue, green, red, bottom row first.
    virtual void Add(const uint8_t* bottomUp) = 0;
    // After the last frame: what it made, by file name. False when something failed (the user
    // has been told).
    virtual bool Finish(RunReport& report, std::vector<std::string>& made) = 0;
    // Whether the user stopped the last Finish (Esc): it made nothing and said nothing.
    virtual bool Stopped() const { return false; }
    // The run stopped early: nothing of it is kept.
    virtual void Abandon() = 0;
};
