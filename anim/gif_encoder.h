// Animated GIF from a run's frames, each frame with a palette of its own. The palettes are made
// on worker threads, side by side, and the frames go into the file in their order; a frame is the
// same bytes whatever the number of threads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class GifEncoder {
  public:
    // A GIF of width x height at `fps` frames a second into `path`, looping for ever, its palettes
    // made on up to `threads` threads (1: on the caller's own). Null with the reason when the
    // palette module or the file cannot be had.
    static std::unique_ptr<GifEncoder> Open(const std::string& path, int width, int height, int fps,
                                            int threads, std::string& reason);
    // Stops the workers; a file not finished is closed as it is.
    ~GifEncoder();
    GifEncoder(const GifEncoder&) = delete;
    GifEncoder& operator=(const GifEncoder&) = delete;

    // One frame: blue, green, red, top row first. It may be written later, so a failure can
    // also be a frame's before it; false with the reason.
    bool Add(const uint8_t* bgr, std::string& reason);
    // Writes the frames still being made and the file's end, and closes it.
    bool Finish(std::string& reason);
    // Told the count of frames in the file after each one is written; false stops the Add or
    // Finish under way, which fails with "stopped".
    void Watch(std::function<bool(int written)> onFrame);

    struct Impl;

  private:
    explicit GifEncoder(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};
