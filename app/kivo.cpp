#include "app/kivo.h"

#include <string>

#include "anim/tga_to_fli.h"
#include "anim/video_feed.h"
#include "base/settings.h"
#include "image/frame_name.h"
#include "morph/frame_sequence.h"
#include "morph/render_summary.h"
#include "morph/run_report.h"

namespace {

// The FLI the run was asked for, made from the frames just written and named in the outcome;
// false when it could not be made (the user has been told). The videos are made beside the
// frames, from memory.
bool MakeAnimations(RunReport& report, RenderOutcome& outcome) {
    const Settings& s = settings;
    const FrameParams& frames = s.frames;
    bool ok = true;
    if (s.makeFli != 0) {
        if (s.workWidth == 320 && s.workHeight == 200) {
            const std::string fliName = JoinPath(s.outputDir, s.tgaPrefix + ".fli");
            const bool made =
                ConvertToFli(report, fliName, frames.startFrame, frames.endFrame, s.tgaPrefix);
            if (made) outcome.videos.push_back(fliName);
            ok = made && ok;
        } else {
            report.Problem("Images must be 320x200 for FLI output!");
            ok = false;
        }
    }
    return ok;
}

}  // namespace

bool Kivo(RunReport& report) {
    VideoFeed videos;
    return RunSequence(report, MakeAnimations, &videos);
}

bool Kivo() {
    return Kivo(settings.textDisplay != 0 ? TextReport() : ScreenReport());
}
