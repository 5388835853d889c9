#include "anim/tga_to_video.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/settings.h"
#include "image/frame_name.h"
#include "image/input_file.h"
#include "morph/sequence_display.h"
#include "platform/dos_files.h"
#include "platform/keyboard.h"
#include "platform/terminal.h"

namespace {

bool TextShown() {
    return settings.textDisplay != 0 || settings.renderAtOnce != 0;
}

void Show(const char* text) {
    if (TextShown()) {
        platform::TextSetPosition(1, 1);
        platform::TextPrintf("%s\n", text);
    } else {
        sequenceDisplay.clearFliBox(141, 141, 496, 193);
        sequenceDisplay.showFliText(text);
    }
}

void ReportFailure(const std::string& path, const std::string& reason) {
    char text[400];
    std::snprintf(text, sizeof text, "Couldn't write %s: %s!", path.c_str(), reason.c_str());
    if (TextShown()) {
        platform::TextPrintf("%s\n", text);
        // An unattended render ends with the message instead of waiting for a key.
        if (settings.renderAtOnce == 0) platform::ReadKey();
        return;
    }
    sequenceDisplay.showMessage(text);
    platform::ReadKey();
    sequenceDisplay.closeMessage();
}

// One frame as the TGA writer left it, turned top row first: blue, green, red.
bool ReadFrame(const std::string& name, int width, int height, std::vector<uint8_t>& bgr,
               std::vector<uint8_t>& row, std::string& reason) {
    InputFile in;
    if (!in.Open(name)) {
        reason = "cannot open " + name;
        return false;
    }
    uint8_t header[18];
    if (!in.Read(header, sizeof header) || !in.Skip(header[0])) {
        reason = name + " is incomplete";
        return false;
    }
    const int type = header[2];
    const int w = header[12] | header[13] << 8;
    const int h = header[14] | header[15] << 8;
    if ((type != 2 && type != 10) || header[16] != 24 || w != width || h != height) {
        reason = name + " is not a frame of this run";
        return false;
    }
    const bool topDown = (header[17] & 0x20) != 0;
    const size_t rowBytes = 3 * static_cast<size_t>(width);
    for (int r = 0; r < height; ++r) {
        uint8_t* to = bgr.data() + rowBytes * (topDown ? r : height - 1 - r);
        bool ok = true;
        if (type == 2) {
            ok = in.Read(to, rowBytes);
        } else {
            int count = 0;
            while (ok && count < width) {
                uint8_t c = 0;
                ok = in.ReadByte(c);
                const int n = (c & 0x7F) + 1;
                if (!ok) break;
                if (c & 0x80) {
                    uint8_t pixel[3];
                    ok = in.Read(pixel, 3);
                    for (int k = 0; ok && k < n && count < width; ++k, ++count)
                        std::memcpy(to + 3 * count, pixel, 3);
                } else {
                    // Pixels of a packet that runs past the row end are dropped.
                    for (int k = 0; ok && k < n; ++k, ++count) {
                        ok = in.Read(row.data(), 3);
                        if (ok && count < width) std::memcpy(to + 3 * count, row.data(), 3);
                    }
                }
            }
        }
        if (!ok) {
            reason = name + " is incomplete";
            return false;
        }
    }
    return true;
}

}  // namespace

std::string VideoFileName(VideoFormat format, const std::string& directory,
                          const std::string& prefix) {
    return JoinPath(directory, prefix + (format == VideoFormat::Mp4 ? ".mp4" : ".gif"));
}

bool ConvertToVideo(VideoFormat format, int first, int last, const std::string& prefix, int fps) {
    const int n = last - first + 1;
    if (n < 1) return false;
    const int width = settings.workWidth;
    const int height = settings.workHeight;
    const std::string path = VideoFileName(format, settings.outputDir, prefix);
    // Written beside its final name, so that a failed run leaves no half a file under it and
    // keeps an older complete one.
    std::string partial;
    if (!platform::BeginReplacement(path, partial)) {
        ReportFailure(path, std::strerror(errno));
        return false;
    }
    if (TextShown())
        platform::TextClearScreen();
    else
        sequenceDisplay.showFliBox();

    std::string reason;
    VideoEncoder* video = VideoOpen(format, partial, width, height, fps, reason);
    bool ok = video != nullptr;
    std::vector<uint8_t> bgr(3 * static_cast<size_t>(width) * height);
    std::vector<uint8_t> row(3);
    for (int k = first; ok && k <= last; ++k) {
        char text[80];
        std::snprintf(text, sizeof text, "Encoding frame %d of %d", k - first + 1, n);
        Show(text);
        ok = ReadFrame(FrameFileName(settings.outputDir, prefix, k), width, height, bgr, row,
                       reason) &&
             VideoAddFrame(video, bgr.data(), reason);
    }
    if (ok) {
        ok = VideoFinish(video, reason);
    } else if (video != nullptr) {
        VideoAbandon(video);
    }
    if (ok && !platform::CommitReplacement(partial, path)) {
        reason = std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        platform::DiscardReplacement(partial);
        ReportFailure(path, reason);
    }
    return ok;
}
