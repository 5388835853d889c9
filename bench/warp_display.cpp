// Warp-only mode's display at 1024x768 (screen and working size): the whole rebuild of the
// right panel's display copy, and the re-warp around one dragged point with its panel redraw,
// for a coarse and a dense mesh.
//   bench_warp_display [--repeat N]
#include "ui/warp_display.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/settings.h"
#include "bench/pushed_grid.h"
#include "image/ems.h"
#include "image/image_store.h"
#include "image/panel_scale.h"
#include "mesh/mesh_model.h"
#include "platform/backend.h"
#include "platform/emm.h"
#include "ui/fonts.h"
#include "ui/main_screen.h"
#include "ui/pointer.h"
#include "ui/video_modes.h"

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds passed since the given time. Callers divide by the repeat count to get the mean.
double Ms(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// Writes the same grey picture as both images. It needs the working size set and the store
// allocated, so main calls it after AllocateImageStore.
void FillImages() {
    const int w = settings.workWidth, h = settings.workHeight;
    std::vector<uint8_t> rgb(3 * static_cast<size_t>(w)), index(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // A slanted ramp with a jump at each 17 x 13 cell, so the picture has both smooth
            // parts and edges. At x = 100, y = 50 it is 300 + 250 + (5 ^ 3) * 7 = 592, and 592 &
            // 255 = 80; the index is then 20, within 0..63.
            uint8_t g = static_cast<uint8_t>((x * 3 + y * 5 + ((x / 17) ^ (y / 13)) * 7) & 255);
            rgb[3 * x] = rgb[3 * x + 1] = rgb[3 * x + 2] = g;
            index[x] = static_cast<uint8_t>(g / 4);
        }
        WriteRgbRow(rgb.data(), 0, y, w);
        WriteRgbRow(rgb.data(), 0, h + y, w);
        WriteIndexRow(index.data(), y, 1);
        WriteIndexRow(index.data(), y, 2);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int repeat = 20;
    // Clamped to at least 1 because repeat divides both times: --repeat 0 runs once.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--repeat") == 0) repeat = std::max(1, std::atoi(argv[i + 1]));

    platform::SetBackend(platform::CreateHeadlessBackend(true));
    settings.workWidth = 1024;
    settings.workHeight = 768;
    settings.warpMode = 1;
    settings.warpEffects = 1;
    SetVideoMode("/1024");
    settings.bankGranularity = ReadModeInfo() * 1024;
    AllocateImageStore();
    FillRowStartTable();
    SetPanelScaleForPanels();
    RegisterFonts();
    FillImages();
    FillButtonGroups();

    std::printf("1024x768 screen, 1024x768 images, %d repetitions\n", repeat);
    std::printf("%-8s %18s %28s\n", "mesh", "WarpDisplayImage", "RewarpAroundPoint + redraw");
    for (int n : {4, 10, 30}) {
        MakePushedGridMeshes(n);
        // Drawn once for the new mesh before the clock starts, so its cost is in neither figure.
        DrawMainScreen();
        auto t = Clock::now();
        for (int k = 0; k < repeat; ++k) WarpDisplayImage();
        const double full = Ms(t) / repeat;
        // Picks a point near the middle, never on the border: n = 4 gives (2, 2), n = 30 gives
        // (15, 15) at index 465.
        const int r = n / 2, c = n / 2;
        t = Clock::now();
        for (int k = 0; k < repeat; ++k) {
            // Even passes move the point 3 left and odd ones 3 back, so each pass has a real
            // change to warp while the point stays near its place. Moving one way only would carry
            // it 60 pixels in 20 passes.
            meshSet.mesh2.points[r * n + c].x =
                static_cast<int16_t>(meshSet.mesh2.points[r * n + c].x + (k % 2 ? 3 : -3));
            RewarpAroundPoint(r, c);
        }
        const double local = Ms(t) / repeat;
        char name[16];
        std::snprintf(name, sizeof name, "%dx%d", n, n);
        std::printf("%-8s %15.2f ms %25.2f ms\n", name, full, local);
    }
    return 0;
}
