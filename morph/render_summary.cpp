/*
 * Turns the outcome of a run into the text shown to the user. ReportRender builds the summary
 * line, prints it, looks on disk for later frames of the same prefix, and reuses the same summary
 * for the window title. Directories are stripped from file names, since the line names the output
 * directory once.
 */
#include "morph/render_summary.h"

#include "image/frame_name.h"
#include "platform/backend.h"
#include "platform/dos_directory.h"
#include "platform/terminal.h"

namespace {

std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind(platform::kPathSeparator);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FrameBaseName(const std::string& prefix, int frame) {
    return BaseName(FrameFileName("", prefix, frame));
}

}  // namespace

std::string RenderSummaryLine(const RenderOutcome& o) {
    std::string line;
    const int n = o.framesWritten;
    const int m = o.framesInVideos;
    // Frames in videos are mentioned only when no files were written; with n above 0, m is
    // ignored.
    if (n == 0 && m > 0) {
        line = std::to_string(m) + (m == 1 ? " frame" : " frames") + " made without frame files";
    } else if (n == 0) {
        line = "No frame files written";
    } else {
        line = std::to_string(n) + (n == 1 ? " frame written, " : " frames written, ") +
               FrameBaseName(o.prefix, o.firstFrame);
        if (n > 1) line += " to " + FrameBaseName(o.prefix, o.lastFrame);
    }
    line += " in " + o.directory;
    if (!o.videos.empty()) {
        line += o.videos.size() == 1 ? "; video: " : "; videos: ";
        for (size_t i = 0; i < o.videos.size(); ++i) {
            if (i > 0) line += ", ";
            line += BaseName(o.videos[i]);
        }
    }
    if (o.stopped) line += " (stopped early)";
    return line;
}

std::string EarlierFramesLine(const std::string& directory, const std::string& prefix,
                              int lastFrame) {
    // Stops at the first gap: with lastFrame 5 and files 6, 7 and 9 on disk, end becomes 7 and
    // frame 9 is not named.
    int end = lastFrame;
    while (end < 99999 && platform::IsFile(FrameFileName(directory, prefix, end + 1))) ++end;
    if (end == lastFrame) return {};
    const std::string first = FrameBaseName(prefix, lastFrame + 1);
    if (end == lastFrame + 1) return first + " is from an earlier run";
    return first + " to " + FrameBaseName(prefix, end) + " are from an earlier run";
}

void ReportRender(const RenderOutcome& o) {
    const std::string line = RenderSummaryLine(o);
    platform::TextPrintf("%s\n", line.c_str());
    // Without written frames, lastFrame is no real frame number to search from.
    if (o.framesWritten > 0) {
        const std::string earlier = EarlierFramesLine(o.directory, o.prefix, o.lastFrame);
        if (!earlier.empty()) platform::TextPrintf("%s\n", earlier.c_str());
    }
    platform::CurrentBackend().SetTitle(("TARVIK 2.0 - " + line).c_str());
}
