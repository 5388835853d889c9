// An MP4 made by several H.264 encoders side by side, as chunked encoders make it: each encoder
// takes whole chunks of consecutive frames, every chunk a closed group of pictures that starts
// with an IDR frame, and the chunks' packets go into the one file strictly in frame order. Each
// encoder has identical settings, so one stream header serves them all.
#pragma once

#include <cstdint>
#include <string>

#include "anim/video_module.h"

struct ChunkedMp4;

ChunkedMp4* ChunkedOpen(const char* path, int width, int height, int fps,
                        const VideoModulePlan& plan, const char* preset, std::string& reason);
// The next frame (anim/yuv_frame.h), lent until the encoder that takes it gives it back through
// the ChunkedOnGivenBack callback: this waits only while the plan's bufferedFrames are lent.
bool ChunkedLend(ChunkedMp4* video, const uint8_t* yuv, std::string& reason);
void ChunkedOnGivenBack(ChunkedMp4* video, void (*givenBack)(void* context, const uint8_t* yuv),
                        void* context);
// Every chunk encoded and written, the file ended and closed; frees the encoders (also when it
// fails).
bool ChunkedFinish(ChunkedMp4* video, std::string& reason);
// Stops the encoders after their current frame and frees them, the file left unfinished.
void ChunkedAbandon(ChunkedMp4* video);
void ChunkedWatch(ChunkedMp4* video, int (*onFrame)(void* context, int done), void* context);
