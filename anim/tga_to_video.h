// Frames first .. last of a written TGA sequence as one video file next to them (MP4 or
// animated GIF), at the working size.
#pragma once

#include <string>

#include "anim/video_encoder.h"

class RunReport;

// The file's name in the output directory: "<prefix>.mp4" or "<prefix>.gif".
std::string VideoFileName(VideoFormat format, const std::string& directory,
                          const std::string& prefix);

// Encodes the frames named by outputDir and `prefix` at `fps` frames a second, showing
// "Encoding frame %d of %d" through `report`. The file is written under a temporary name and
// takes its own name only when complete. False when it could not be made: the user has been
// told why, and the frames are untouched.
bool ConvertToVideo(RunReport& report, VideoFormat format, int first, int last,
                    const std::string& prefix, int fps);
