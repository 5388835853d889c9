// How the window holds the emulated screen: its size and place on the host's screen, the part
// of it the emulated screen fills, the emulated pixel under a window pixel, and the smooth
// shrink used when the window is smaller than the mode. No SDL here, so all of it is tested
// without a display.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

struct WindowRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool operator==(const WindowRect&) const = default;
};

// The size of a new window for a mode of modeW x modeH in an area of areaW x areaH: the mode
// enlarged by the largest whole factor that fits, or, when even one-to-one does not fit,
// shrunk to fit with its aspect kept.
WindowRect WindowSizeFor(int modeW, int modeH, int areaW, int areaH);
// A window of outer size w x h centred on `area` and kept inside it (its top-left corner on the
// area when the window is larger).
WindowRect PlaceWindow(const WindowRect& area, int w, int h);
// Where the emulated screen is shown in a drawable of outW x outH: as large as fits, aspect
// kept, centred (bars on two sides when the aspects differ).
WindowRect ScreenViewport(int modeW, int modeH, int outW, int outH);
// The emulated pixel shown at drawable pixel (x, y): the one under that pixel's centre, clamped
// to the screen when the pointer is over a bar.
void DrawableToScreen(const WindowRect& view, int modeW, int modeH, int x, int y, int& px, int& py);

// Shrinks 0xRRGGBB pixels of srcW x srcH to dstW x dstH by area averaging: every source pixel
// adds to the destination pixels it overlaps by the part it covers, so thin strokes of text
// stay visible as lighter lines instead of dropping out. For screens of up to 16 million pixels.
class ScreenShrinker {
  public:
    void Shrink(const uint32_t* src, int srcW, int srcH, uint32_t* dst, int dstW, int dstH);

  private:
    struct Tap {
        int first = 0;  // first source index
        int count = 0;  // source indexes it covers
        size_t at = 0;  // their weights in `weights`, which sum to the source size
    };
    static void MakeTaps(int src, int dst, std::vector<Tap>& taps, std::vector<uint32_t>& weights);

    int srcW_ = 0, srcH_ = 0, dstW_ = 0, dstH_ = 0;
    std::vector<Tap> xTaps_, yTaps_;
    std::vector<uint32_t> xWeights_, yWeights_;
    std::vector<uint32_t>
        columns_;  // one destination row's sums down each source column, per channel
};

}  // namespace platform
