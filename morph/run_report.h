// How a frame run, and the animations made from its frames, are shown. The run and the writers
// say what happens; a filling decides how it looks: on the graphics screen, on the text screen
// while morphing, or printed for a render that nobody watches (which never waits for a key).
#pragma once

#include <string>

class RunReport {
  public:
    virtual ~RunReport() = default;

    // Resampling was asked for with no coprocessor: false when the run is not to go on.
    virtual bool GoOnWithoutCoprocessor() = 0;
    // The run starts: the progress box, or the text screen.
    virtual void Begin() = 0;
    // Something that does not stop the run.
    virtual void Notice(const char* text) = 0;
    // "Morphing frame 3 of 10" as a frame starts.
    virtual void Caption(const char* caption) = 0;
    // The progress bar from `from` to `to` of its 256 steps.
    virtual void Bar(int from, int to) = 0;
    virtual void WarpTime(double seconds) = 0;
    virtual void Combining() = 0;
    virtual void FrameDone(double seconds) = 0;
    // How a message names the frames' directory.
    virtual std::string Place(const std::string& directory) const = 0;
    // The run stops on `message`; the frames' directory may be left out where space is short.
    virtual void Failure(const std::string& message, const std::string& directory) = 0;
    // Something asked for could not be made: the user acknowledges it where someone is there.
    virtual void Problem(const char* text) = 0;
    // Every frame and animation asked for was tried.
    virtual void Finished() = 0;
    // The main screen again, after a run that ended in any way.
    virtual void BackToScreen() = 0;

    // An animation is made from the frames: its box or a clear text screen, a line of
    // progress, and clearing part of the box before the next line.
    virtual void AnimationBegin() = 0;
    virtual void AnimationText(const char* text) = 0;
    virtual void ClearAnimationBox(int x1, int y1, int x2, int y2) = 0;
    // A bar under the line, `done` of `total` filled (the videos, whose lines alone would not
    // show how far the encoder is).
    virtual void AnimationBar(int done, int total) {
        (void)done;
        (void)total;
    }
};

// The fillings: the graphics screen, the text screen of "Text display while morphing", and the
// unattended render.
RunReport& ScreenReport();
RunReport& TextReport();
RunReport& UnattendedReport();
