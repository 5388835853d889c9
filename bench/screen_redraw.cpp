// Time of both image panels and of a whole main-screen redraw, in each mode, with the sample
// size images (320x200) and a 4 x 5 mesh. A redraw must stay well under one 60 Hz frame.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/settings.h"
#include "image/ems.h"
#include "image/image_store.h"
#include "image/panel_scale.h"
#include "mesh/mesh_model.h"
#include "platform/backend.h"
#include "platform/emm.h"
#include "platform/graphics_library.h"
#include "platform/video_adapter.h"
#include "ui/fonts.h"
#include "ui/image_panels.h"
#include "ui/main_screen.h"
#include "ui/pointer.h"
#include "ui/video_modes.h"

namespace {

// Builds the whole state anew for one video mode, so that no mode is measured with leftovers of
// the one before. The order matters: the working size is set before the store is allocated, and
// the images are written after that.
void SetUp(const char* word) {
    platform::SetBackend(platform::CreateHeadlessBackend(true));
    platform::ConfigureVideoAdapter({0x101, 0x103, 0x105}, 64);
    // The first call comes through here before anything has been allocated, so these steps must
    // also work with nothing to release.
    ReleaseImageStore();
    platform::emm::ResetManager();
    EmsForget();
    settings = Settings{};
    settings.workWidth = 320;
    settings.workHeight = 200;
    SetVideoMode(word);
    // ReadModeInfo is asked again after each mode change, and its result is scaled by 1024: 64
    // becomes 65536.
    settings.bankGranularity = ReadModeInfo() * 1024;
    AllocateImageStore();
    FillRowStartTable();
    SetPanelScaleForPanels();
    std::vector<uint8_t> rgb(320 * 3), index(320);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            // The casts wrap at 256, so x = 300 stores 44. The index is masked to 0..63 instead: x
            // = 300, y = 100 gives 400 & 63 = 16.
            rgb[3 * x] = static_cast<uint8_t>(x);
            rgb[3 * x + 1] = static_cast<uint8_t>(y);
            rgb[3 * x + 2] = static_cast<uint8_t>(x + y);
            index[x] = static_cast<uint8_t>((x + y) & 63);
        }
        WriteRgbRow(rgb.data(), 0, y, 320);
        // The second image's colour rows follow the first's 200, so its row 5 is row 205. Index
        // rows are told apart by the image number 1 or 2 instead.
        WriteRgbRow(rgb.data(), 0, 200 + y, 320);
        WriteIndexRow(index.data(), y, 1);
        WriteIndexRow(index.data(), y, 2);
    }
    for (Mesh* m : {&meshSet.mesh1, &meshSet.mesh2}) {
        m->rows = 4;
        m->cols = 5;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 5; ++c)
                m->points[r * 5 + c] =
                    MeshPoint{static_cast<int16_t>(c * 80), static_cast<int16_t>(r * 66)};
    }
    // SetUp runs once for each mode, so the fonts of the previous pass are dropped before they are
    // registered again.
    platform::GfxUnregisterFonts();
    platform::GfxRegisterFonts(std::string(TARVIK_SOURCE_DIR) + "/fonts/*.FON");
    SelectFont(0);
    FillButtonGroups();
}

// Mean time of one call of f. The first call is not timed, which keeps one-time work and cold
// caches out of the mean. runs must be at least 1 because it is the divisor; 50 runs in 200 ms
// give 4 ms.
template <typename F>
double Milliseconds(F f, int runs) {
    f();
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) f();
    auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count() / runs;
}

}  // namespace

int main() {
    const char* words[] = {"/1024", "/800", "/640", "/640-16"};
    std::printf("%-8s %12s %14s %12s\n", "mode", "panels ms", "main screen ms", "zoomed ms");
    for (const char* word : words) {
        SetUp(word);
        int W = settings.workWidth, H = settings.workHeight;
        // One run draws both panels, so the figure is for the pair.
        double panels = Milliseconds(
            [&] {
                DrawLeftImage(W, H, settings.colorCount, settings.screenWidth, Both);
                DrawRightImage(W, H, settings.colorCount, settings.screenWidth, Both);
            },
            50);
        double main = Milliseconds([] { DrawMainScreen(); }, 50);
        // Zooming is measured last because it changes the screen's state; the two figures before
        // it are taken unzoomed.
        double zoomed = Milliseconds([] { ZoomTo(1); }, 50);
        settings.zoomState = Both;
        std::printf("%-8s %12.3f %14.3f %12.3f\n", word, panels, main, zoomed);
    }
    std::printf("one 60 Hz frame: 16.667 ms\n");
    return 0;
}
