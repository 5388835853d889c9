// What the video module (FFmpeg's libraries, opened only when an MP4 is asked for) offers the
// core: a table of plain functions over an encoder of its own. Both sides include this file and
// nothing else of each other.
#pragma once

#include <cstdint>

extern "C" {

// How an MP4 is encoded: by one encoder, or by several side by side, each taking whole chunks
// of consecutive frames that start with a keyframe of their own.
struct VideoModulePlan {
    int encoders;        // 1: one encoder for the whole video, on the caller's thread
    int threadsEach;     // x264's threads for each encoder
    int chunkFrames;     // frames of a chunk (with several encoders)
    int bufferedFrames;  // frames copied and waiting for the encoders, at most
    int frames;          // frames the video is to have (with several encoders)
};

struct VideoModuleTable {
    // An H.264 MP4 of width x height at `fps` frames a second into `path`, encoded as `plan`
    // says with x264's `preset`; nullptr with the reason in `reason` (reasonSize bytes,
    // terminated).
    void* (*open)(const char* path, int width, int height, int fps, const VideoModulePlan* plan,
                  const char* preset, char* reason, int reasonSize);
    // One frame laid out as anim/yuv_frame.h makes it, the caller's again on return; 0 with the
    // reason when it fails.
    int (*addFrame)(void* video, const uint8_t* yuv, char* reason, int reasonSize);
    // The rest and the file's end; frees the encoder also when it fails.
    int (*finish)(void* video, char* reason, int reasonSize);
    // Frees the encoder, the file left unfinished.
    void (*abandon)(void* video);
    // `onFrame` is told the count of frames finished (written to the file) after each one, in
    // frame order, maybe on a thread of the module's own. A zero return stops the call under way
    // (addFrame or finish), which then fails, "stopped".
    void (*watch)(void* video, int (*onFrame)(void* context, int done), void* context);
    // Whether frames are lent rather than given (an MP4 of several encoders): addFrame then
    // fails, and lendFrame takes the frame's planes, which the caller leaves untouched until
    // `givenBack(context, yuv)` returns them, on a thread of the module's own, once an encoder
    // has taken them; any not given back when finish or abandon returns are the caller's again.
    // It waits only while the plan's bufferedFrames are lent.
    int (*lends)(void* video);
    int (*lendFrame)(void* video, const uint8_t* yuv, char* reason, int reasonSize);
    void (*onGivenBack)(void* video, void (*givenBack)(void* context, const uint8_t* yuv),
                        void* context);
};
}

// The module's one entry: `const VideoModuleTable* tarvik_video_module()`.
#define TARVIK_VIDEO_MODULE_ENTRY "tarvik_video_module"
