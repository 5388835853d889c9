// How many H.264 encoders an MP4 gets and how they share the threads: one x264 encoder stops
// gaining from threads at about four of them, so a video of several chunks is spread over
// several encoders, each taking whole chunks (see anim/mp4_chunks_module.h).
#pragma once

#include "anim/video_module.h"

// The plan for `frames` frames of width x height at `fps` on `threads` threads. `encodersAsked`
// (TARVIK_MP4_ENCODERS), when positive, sets the number of encoders instead of the frame size.
VideoModulePlan PlanMp4(int threads, int width, int height, int frames, int fps, int encodersAsked);
