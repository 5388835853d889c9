// What the MP4 encoders of the video module share: an H.264 encoder of the program's settings,
// and the MP4 file its packets go into.
#pragma once

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

std::string AvErrorText(const char* what, int code);

// H.264 of width x height (even) at `fps`, on `threads` threads with x264's `preset`; nullptr
// with the reason. `borrows` says whether the encoder copies a picture while it takes it (x264),
// so that it may read the caller's planes in place. With `idrOnAsk` a frame given as an I frame
// becomes an IDR frame, where a group of pictures closes.
AVCodecContext* OpenH264(int width, int height, int fps, int threads, const char* preset,
                         bool globalHeader, bool idrOnAsk, bool& borrows, std::string& reason);

// Lends a coded width x height YUV 4:2:0 frame, its planes one after the other, to `f` without
// copying it; the encoder calls `givenBack(opaque, ...)` when it lets the planes go. False when
// out of memory.
bool LendYuvFrame(AVFrame* f, const uint8_t* yuv, int width, int height,
                  void (*givenBack)(void* opaque, uint8_t* data), void* opaque);

// An MP4 container for `path`, to be given its stream by Mp4Begin.
AVFormatContext* Mp4Container(const char* path, std::string& reason);
// The stream of `codec`'s packets, the file created and its header written; nullptr with the
// reason (the file removed).
AVStream* Mp4Begin(AVFormatContext* container, const AVCodecContext* codec, int fps,
                   const char* path, std::string& reason);
// The file's end; closes it.
bool Mp4End(AVFormatContext* container, std::string& reason);
// Closes what is open of the file and frees the container.
void Mp4Free(AVFormatContext*& container);
