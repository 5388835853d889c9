#include "app/kivo.h"

#include <string>

#include "anim/tga_to_fli.h"
#include "anim/tga_to_video.h"
#include "base/settings.h"
#include "image/frame_name.h"
#include "morph/frame_sequence.h"
#include "morph/run_report.h"

namespace {

// The animations the run was asked for, made from the frames just written; false when one
// could not be made (the user has been told).
bool MakeAnimations(RunReport& report) {
    const Settings& s = settings;
    const FrameParams& frames = s.frames;
    bool ok = true;
    if (s.makeFli != 0) {
        if (s.workWidth == 320 && s.workHeight == 200) {
            const std::string fliName = JoinPath(s.outputDir, s.tgaPrefix + ".fli");
            ok = ConvertToFli(report, fliName, frames.startFrame, frames.endFrame, s.tgaPrefix) &&
                 ok;
        } else {
            report.Problem("Images must be 320x200 for FLI output!");
            ok = false;
        }
    }
    if (s.makeMp4 != 0)
        ok = ConvertToVideo(report, VideoFormat::Mp4, frames.startFrame, frames.endFrame,
                            s.tgaPrefix, s.videoFps) &&
             ok;
    if (s.makeGif != 0)
        ok = ConvertToVideo(report, VideoFormat::Gif, frames.startFrame, frames.endFrame,
                            s.tgaPrefix, s.videoFps) &&
             ok;
    return ok;
}

}  // namespace

bool Kivo(RunReport& report) {
    return RunSequence(report, MakeAnimations);
}

bool Kivo() {
    return Kivo(settings.textDisplay != 0 ? TextReport() : ScreenReport());
}
