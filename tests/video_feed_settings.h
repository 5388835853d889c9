// The settings of a video feed's tests: w x h frames of the KIVO prefix into `dir`, an MP4 and,
// if asked, a GIF.
#pragma once

#include "base/settings.h"
#include "tests/image_test_support.h"

inline void UseVideoFeed(const image_test::TempDir& dir, int w, int h, bool gif = false) {
    settings.outputDir = dir.str();
    settings.tgaPrefix = "KIVO";
    settings.makeMp4 = 1;
    settings.makeGif = static_cast<int16_t>(gif ? 1 : 0);
    settings.workWidth = w;
    settings.workHeight = h;
}
