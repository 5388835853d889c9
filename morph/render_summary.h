// What a finished render tells its user: how many frames went where, and which videos were
// made, as one line on standard output and, with a window, in its title bar. Frames of the
// same prefix that an earlier, longer run left beyond the last one are named, never deleted.
#pragma once

#include <string>
#include <vector>

struct RenderOutcome {
    std::string directory;
    std::string prefix;
    int firstFrame = 0;  // frame numbers of the files written, when framesWritten > 0
    int lastFrame = 0;
    int framesWritten = 0;
    int framesInVideos = 0;           // frames that went only to the videos ("/NOTGA")
    bool stopped = false;             // Esc or a failure ended the run early
    std::vector<std::string> videos;  // the video files made, by name
};

// "20 frames written, KIVO0001.tga to KIVO0020.tga in /home/me/out; videos: KIVO.mp4", or
// "20 frames made without frame files in /home/me/out; video: KIVO.mp4"
std::string RenderSummaryLine(const RenderOutcome& outcome);
// "KIVO0006.tga to KIVO0010.tga are from an earlier run": the consecutive frame files of the
// prefix after `lastFrame`; empty when there are none.
std::string EarlierFramesLine(const std::string& directory, const std::string& prefix,
                              int lastFrame);
// Prints the summary (and the earlier frames' line) and puts the summary in the title bar.
void ReportRender(const RenderOutcome& outcome);
