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

// Opens `path` for a video of width x height at `fps` frames a second, encoded on the threads
// TARVIK_THREADS allows (an MP4 with x264's preset TARVIK_MP4_PRESET, else kMp4Preset); nullptr
// with the reason when the encoder, its libraries or the file cannot be had.
VideoEncoder* VideoOpen(VideoFormat format, const std::string& path, int width, int height, int fps,
                        std::string& reason);
// One frame: for a GIF blue, green, red, top row first, 3 x width bytes a row; for an MP4 the
// planes of anim/yuv_frame.h. False with the reason when it cannot be encoded or written.
bool VideoAddFrame(VideoEncoder* video, const uint8_t* bgr, std::string& reason);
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
