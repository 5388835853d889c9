// The videos of a run (MP4, animated GIF), made from its frames in memory as they come: each
// video has an encoding thread of its own beside the frame workers, fed in frame order, so no
// frame is read back from a file and a run may write no frame file at all.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "anim/video_encoder.h"

// The file's name in the output directory: "<prefix>.mp4" or "<prefix>.gif".
std::string VideoFileName(VideoFormat format, const std::string& directory,
                          const std::string& prefix);

class VideoFeed {
  public:
    VideoFeed();
    // Whatever is not finished is abandoned: no partial video stays.
    ~VideoFeed();
    VideoFeed(const VideoFeed&) = delete;
    VideoFeed& operator=(const VideoFeed&) = delete;

    // Opens the videos the settings ask for (/MP4, /GIF) in the output directory under the
    // prefix, `frames` frames of the working size, each under a temporary name beside its own.
    // A video that cannot be opened is reported at once (the user has been told why) and left
    // out. False when one was asked for and could not be opened.
    bool Open(int frames);
    // Whether any video is being made.
    bool Active() const;
    // The next frame as the frame file holds it: blue, green, red, bottom row first. It is
    // copied; this waits only while every encoder still has frames queued.
    void Add(const uint8_t* bottomUp);
    // Encodes what is queued, showing "Encoding frame %d of %d", and gives every complete video
    // its name; `made` gets their names. False when one failed (the user has been told why).
    bool Finish(std::vector<std::string>& made);
    // Stops the encoders and removes the unfinished files.
    void Abandon();

    struct Stream;

  private:
    std::vector<std::unique_ptr<Stream>> streams_;
    int frames_ = 0;
    int width_ = 0;
    int height_ = 0;
};
