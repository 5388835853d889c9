// The morph view (V) at 640x480 working size on the 640x480 screen, one core: the time from an
// edit to the right panel drawn again with its frame, for a coarse, a medium and a dense mesh,
// in 256 and in 16 colours. It should stay within 50 ms.
//   bench_morph_view [--repeat N]
#include "morph/morph_view.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/edit_commands.h"
#include "base/settings.h"
#include "bench/pushed_grid.h"
#include "image/ems.h"
#include "image/image_store.h"
#include "image/panel_scale.h"
#include "mesh/mesh_model.h"
#include "platform/backend.h"
#include "platform/emm.h"
#include "platform/graphics_library.h"
#include "platform/video_adapter.h"
#include "ui/fonts.h"
#include "ui/main_screen.h"
#include "ui/video_modes.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// Builds the whole state anew for one video mode, as main calls it for every pairing of mode and
// mesh. The morph view and the image store of the previous pass are dropped before settings is
// reset, and the working size is set before the store is allocated.
void SetUp(const char* word) {
    platform::SetBackend(platform::CreateHeadlessBackend(true));
    platform::ConfigureVideoAdapter({0x101, 0x103, 0x105}, 64);
    ForgetMorphView();
    ReleaseImageStore();
    platform::emm::ResetManager();
    EmsForget();
    settings = Settings{};
    settings.workWidth = 640;
    settings.workHeight = 480;
    SetVideoMode(word);
    // Must follow SetVideoMode, since it asks about the mode just set.
    settings.bankGranularity = ReadModeInfo() * 1024;
    AllocateImageStore();
    FillRowStartTable();
    SetPanelScaleForPanels();
    const int w = settings.workWidth, h = settings.workHeight;
    std::vector<uint8_t> rgb(3 * static_cast<size_t>(w)), index(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        for (int slot = 0; slot < 2; ++slot) {
            for (int x = 0; x < w; ++x) {
                // Slopes and a pattern of blocks, wrapped to 0 to 255; the offset of 90 makes the
                // second picture differ from the first.
                const int g = (x * 3 + y * 5 + ((x / 17) ^ (y / 13)) * 7 + slot * 90) & 255;
                rgb[3 * x] = static_cast<uint8_t>(g);
                rgb[3 * x + 1] = static_cast<uint8_t>(255 - g);
                rgb[3 * x + 2] = static_cast<uint8_t>((g * 7) & 255);
                // Dividing by 4 keeps the indices within 0 to 63.
                index[x] = static_cast<uint8_t>(g / 4);
            }
            WriteRgbRow(rgb.data(), 0, slot * h + y, w);
            // Slots count from 1 here, whereas the colour rows above are placed by a slot counted
            // from 0.
            WriteIndexRow(index.data(), y, slot + 1);
        }
    }
    // SetUp runs several times in one process, so the fonts of the previous pass are taken out
    // before they are registered again.
    platform::GfxUnregisterFonts();
    platform::GfxRegisterFonts(std::string(TARVIK_SOURCE_DIR) + "/fonts/*.FON");
    SelectFont(0);
    FillButtonGroups();
}

}  // namespace

int main(int argc, char** argv) {
    int repeat = 20;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--repeat") == 0) repeat = std::max(1, std::atoi(argv[i + 1]));

    std::printf("640x480 images on the 640x480 screen, frame 10 of 20, one core, %d repetitions\n",
                repeat);
    std::printf("%-8s %-6s %16s %22s\n", "mode", "mesh", "frame render", "edit to panel drawn");
    for (const char* word : {"/640", "/640-16"}) {
        for (int n : {4, 10, 30}) {
            // This has to come before the meshes are made, because they are laid out from the
            // working size in settings.
            SetUp(word);
            MakePushedGridMeshes(n);
            settings.frames.totalFrames = 20;
            settings.frames.startFrame = 1;
            settings.frames.endFrame = 20;
            DrawMainScreen();
            ToggleMorphView();
            // The 9 counts from 0 and stands for frame 10 of 20, the same frame that is rendered
            // alone below.
            StepMorphView(9);
            std::vector<uint8_t> picture;
            auto t = Clock::now();
            for (int k = 0; k < repeat; ++k) RenderMorphFrame(9, picture);
            const double render = Ms(t) / repeat;
            // The point at the middle of the grid, always an inner one: for n = 4 it is 2 * 4 + 2
            // = 10, in row 2 and column 2.
            const int p = (n / 2) * n + n / 2;
            t = Clock::now();
            // The point moves 3 left on even passes and 3 back on odd ones, so every refresh meets
            // a changed mesh, yet the point never drifts away.
            for (int k = 0; k < repeat; ++k) {
                meshSet.mesh2.points[p].x =
                    static_cast<int16_t>(meshSet.mesh2.points[p].x + (k % 2 ? 3 : -3));
                RefreshMorphView();
            }
            const double edit = Ms(t) / repeat;
            char mesh[16];
            std::snprintf(mesh, sizeof mesh, "%dx%d", n, n);
            std::printf("%-8s %-6s %13.2f ms %19.2f ms\n", word, mesh, render, edit);
        }
    }
    std::printf("within: 50 ms\n");
    return 0;
}
