/*
 * Reads the frames first .. last back from their TGA files and feeds them one by one to a
 * VideoEncoder. ConvertToVideo drives it: a temporary file is begun, the encoder opened on it,
 * each frame decoded into one shared buffer and added, then the encoder finished and the file put
 * under its final name. Each step runs only if those before it succeeded, and the first to fail
 * leaves its cause in `reason`, which is reported once at the end.
 */
#include "anim/tga_to_video.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/settings.h"
#include "image/frame_name.h"
#include "image/picture_file.h"
#include "image/tga_decoder.h"
#include "morph/run_report.h"
#include "platform/dos_files.h"
#include "platform/file_sync.h"

namespace {

// A message over 399 characters is cut at its end, so a very long path costs part of the reason.
void ReportFailure(RunReport& report, const std::string& path, const std::string& reason) {
    char text[400];
    std::snprintf(text, sizeof text, "Couldn't write %s: %s!", path.c_str(), reason.c_str());
    report.Problem(text);
}

struct FramePlacement {
    uint8_t* bgr;
    size_t rowBytes;
    int height;
    bool bottomUp;
};

// Called by the decoder for each row. With height 480 and bottomUp set, r = 0 lands in row 479 of
// the buffer and r = 479 in row 0.
void PlaceRow(void* context, const uint8_t* row, int32_t r) {
    auto* f = static_cast<FramePlacement*>(context);
    std::memcpy(f->bgr + f->rowBytes * (f->bottomUp ? f->height - 1 - r : r), row, f->rowBytes);
}

// One frame as the TGA writer left it, turned top row first: blue, green, red.
bool ReadFrame(const std::string& name, int width, int height, std::vector<uint8_t>& bgr,
               std::string& reason) {
    std::vector<uint8_t> bytes;
    bool readFailed = false;
    if (!ReadPictureFile(name, bytes, readFailed).ok()) {
        reason = "cannot open " + name;
        return false;
    }
    TgaDecoder decoder;
    const PictureStatus opened = decoder.Open(bytes.data(), bytes.size());
    if (opened.problem == PictureProblem::Damaged) {
        reason = name + " is incomplete";
        return false;
    }
    // This has to come before ReadRows: the buffer was sized for the run's width and height, and
    // PlaceRow copies without checking bounds.
    if (!opened.ok() || decoder.width != width || decoder.height != height) {
        reason = name + " is not a frame of this run";
        return false;
    }
    FramePlacement placement{bgr.data(), 3 * static_cast<size_t>(width), height, decoder.bottomUp};
    if (!decoder.ReadRows(PlaceRow, &placement).ok()) {
        reason = name + " is incomplete";
        return false;
    }
    return true;
}

}  // namespace

std::string VideoFileName(VideoFormat format, const std::string& directory,
                          const std::string& prefix) {
    return JoinPath(directory, prefix + (format == VideoFormat::Mp4 ? ".mp4" : ".gif"));
}

bool ConvertToVideo(RunReport& report, VideoFormat format, int first, int last,
                    const std::string& prefix, int fps) {
    const int n = last - first + 1;
    // An empty range, such as first 5 and last 4, fails before any file or screen is touched, and
    // without a message.
    if (n < 1) return false;
    const int width = settings.workWidth;
    const int height = settings.workHeight;
    const std::string path = VideoFileName(format, settings.outputDir, prefix);
    // Written beside its final name, so that a failed run leaves no half a file under it and
    // keeps an older complete one.
    std::string partial;
    if (!platform::BeginReplacement(path, partial)) {
        ReportFailure(report, path, std::strerror(errno));
        return false;
    }
    report.AnimationBegin();

    std::string reason;
    VideoEncoder* video = VideoOpen(format, partial, width, height, fps, reason);
    bool ok = video != nullptr;
    // Reused by every frame, so memory use doesn't grow with their number.
    std::vector<uint8_t> bgr(3 * static_cast<size_t>(width) * height);
    for (int k = first; ok && k <= last; ++k) {
        char text[80];
        std::snprintf(text, sizeof text, "Encoding frame %d of %d", k - first + 1, n);
        report.ClearAnimationBox(141, 141, 496, 193);
        report.AnimationText(text);
        ok = ReadFrame(FrameFileName(settings.outputDir, prefix, k), width, height, bgr, reason) &&
             VideoAddFrame(video, bgr.data(), reason);
    }
    // Exactly one of the two calls frees an opened encoder. When VideoOpen failed there is none,
    // and its reason goes straight to the report.
    if (ok) {
        ok = VideoFinish(video, reason);
    } else if (video != nullptr) {
        VideoAbandon(video);
    }
    // The encoder wrote the file by itself: it is flushed before it takes its name, and the name
    // after.
    if (ok && !(platform::SyncPath(partial) && platform::CommitReplacement(partial, path) &&
                platform::SyncDirectoryOf(path))) {
        reason = std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        platform::DiscardReplacement(partial);
        ReportFailure(report, path, reason);
    }
    return ok;
}
