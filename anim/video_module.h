// What the video module (FFmpeg's libraries, opened only when an MP4 is asked for) offers the
// core: a table of plain functions over an encoder of its own. Both sides include this file and
// nothing else of each other.
#pragma once

#include <cstdint>

extern "C" {

struct VideoModuleTable {
    // An H.264 MP4 of width x height at `fps` frames a second into `path`, encoded on at most
    // `threads` threads with x264's `preset`; nullptr with the reason in `reason` (reasonSize
    // bytes, terminated).
    void* (*open)(const char* path, int width, int height, int fps, int threads, const char* preset,
                  char* reason, int reasonSize);
    // One frame laid out as anim/yuv_frame.h makes it; 0 with the reason when it fails.
    int (*addFrame)(void* video, const uint8_t* yuv, char* reason, int reasonSize);
    // The rest and the file's end; frees the encoder also when it fails.
    int (*finish)(void* video, char* reason, int reasonSize);
    // Frees the encoder, the file left unfinished.
    void (*abandon)(void* video);
    // `onFrame` is told the count of frames finished (written to the file) after each one. A
    // zero return stops the call under way (addFrame or finish), which then fails, "stopped".
    void (*watch)(void* video, int (*onFrame)(void* context, int done), void* context);
};
}

// The module's one entry: `const VideoModuleTable* tarvik_video_module()`.
#define TARVIK_VIDEO_MODULE_ENTRY "tarvik_video_module"
