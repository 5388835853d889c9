// The videos of a run (MP4, animated GIF), made from its frames in memory as they come: each
// video has an encoding thread of its own beside the frame workers, fed in frame order, so no
// frame is read back from a file and a run may write no frame file at all.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "anim/video_encoder.h"
#include "morph/frame_sink.h"

// The file's name in the output directory: "<prefix>.mp4" or "<prefix>.gif".
std::string VideoFileName(VideoFormat format, const std::string& directory,
                          const std::string& prefix);

class VideoFeed : public FrameSink {
  public:
    VideoFeed();
    // Whatever is not finished is abandoned: no partial video stays.
    ~VideoFeed() override;
    VideoFeed(const VideoFeed&) = delete;
    VideoFeed& operator=(const VideoFeed&) = delete;

    // Opens the videos the settings ask for (/MP4, /GIF) in the output directory under the
    // prefix, each under a temporary name beside its own. One that cannot be opened is reported
    // and left out: a GIF at once, an MP4 (whose encoder opens on its thread, beside the first
    // frames) at the first frame after its failure is known, or at the end.
    bool Open(RunReport& report, int frames) override;
    bool Active() const override;
    // The MP4's colour conversion of frame k, on the thread that made it.
    void Prepare(int k, const uint8_t* bottomUp) override;
    // The frame is copied (or its conversion taken); this waits only while an encoder still has
    // a few frames queued.
    void Add(const uint8_t* bottomUp) override;
    // Encodes what is queued, showing "Encoding frame %d of %d", and gives every complete video
    // its name. Esc stops it: no video and no temporary file stays.
    bool Finish(RunReport& report, std::vector<std::string>& made) override;
    bool Stopped() const override;
    // Stops the encoders and removes the unfinished files.
    void Abandon() override;

    struct Stream;

  private:
    // Reports the videos whose encoder could not be opened and leaves them out.
    void DropUnopened();
    // Frame k's conversion, true; else a spare buffer (or none) to convert it into, false.
    bool TakePrepared(int k, std::vector<uint8_t>& yuv);
    void StopPreparing();

    std::vector<std::unique_ptr<Stream>> streams_;
    // The MP4's frames converted ahead of their turn, by frame, and buffers for more; the frame
    // workers reach them while the run's thread hands frames on.
    std::mutex preparedMutex_;
    bool preparing_ = false;
    std::map<int, std::vector<uint8_t>> prepared_;
    std::vector<std::vector<uint8_t>> yuvSpare_;
    RunReport* report_ = nullptr;  // the run's, between Open and Finish
    bool unopened_ = false;        // a video was left out, its encoder not opened
    int added_ = 0;                // frames handed over
    int frames_ = 0;
    bool stopped_ = false;
    int width_ = 0;
    int height_ = 0;
};
