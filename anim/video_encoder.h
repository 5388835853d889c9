// Video files from a run's frames: H.264 in MP4 (yuv420p), and animated GIF with a palette of
// its own for every frame. The MP4 encoder lives in the video module and the GIF palettes in the
// palette module, each opened on the first video that needs it, so a run without one never
// loads FFmpeg or libimagequant.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

enum class VideoFormat { Mp4, Gif };

struct VideoEncoder;

extern const char* const kMp4Preset;

// Starts loading the MP4's libraries (some 50 ms) on a thread of their own, for a run without a
// window that will soon ask for an MP4: VideoOpen then finds them loaded, or waits for the rest.
// Nothing on one thread (TARVIK_THREADS=1).
void VideoPreload();
// Opens `path` for a video of width x height at `fps` frames a second, encoded on the threads
// TARVIK_THREADS allows (an MP4 with x264's preset TARVIK_MP4_PRESET, else kMp4Preset); nullptr
// with the reason when the encoder, its libraries or the file cannot be had. An MP4 told its
// `frames` may be encoded in chunks by several encoders side by side (anim/mp4_plan.h).
VideoEncoder* VideoOpen(VideoFormat format, const std::string& path, int width, int height, int fps,
                        std::string& reason, int frames = 0);
// One frame: for a GIF blue, green, red, top row first, 3 x width bytes a row; for an MP4 the
// planes of anim/yuv_frame.h. False with the reason when it cannot be encoded or written.
bool VideoAddFrame(VideoEncoder* video, const uint8_t* bgr, std::string& reason);
// Whether the video takes its frames lent (an MP4 of several encoders): VideoLendFrame then
// spares a copy, VideoAddFrame copies.
bool VideoLends(const VideoEncoder* video);
// A frame as for VideoAddFrame, lent: its bytes stay untouched until the function given to
// VideoOnGivenBack has them back, on another thread, once an encoder has taken them; those not
// given back when VideoFinish or VideoAbandon returns are the caller's again.
bool VideoLendFrame(VideoEncoder* video, const uint8_t* yuv, std::string& reason);
void VideoOnGivenBack(VideoEncoder* video, std::function<void(const uint8_t* yuv)> givenBack);
// Writes what the encoder still holds and the file's end, closes it and frees the encoder
// (also when it fails).
bool VideoFinish(VideoEncoder* video, std::string& reason);
// Closes the file unfinished and frees the encoder.
void VideoAbandon(VideoEncoder* video);
// `onFrame` gets the number of frames the encoder has finished and written, after each one: an
// encoder holds frames back (the MP4's lookahead, the GIF's palettes in the making), so this is
// what its progress is. Returning false stops the VideoAddFrame or VideoFinish under way, which
// then fails, reason "stopped". Called on the thread that encodes.
void VideoWatch(VideoEncoder* video, std::function<bool(int done)> onFrame);
