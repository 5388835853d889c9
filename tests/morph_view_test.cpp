// The morph view's frame is the frame "Kivo!" writes: the same bytes, for every kind of run.
#include "morph/morph_view.h"

#include <gtest/gtest.h>

#include <cstring>

#include "app/kivo.h"
#include "image/frame_name.h"
#include "morph/sequence_display.h"
#include "morph_fixture.h"

using namespace morphtest;

namespace {

// Both meshes 4 x 4, the interior points moved differently in each, so that the in-between
// meshes, the fade and (in a spline run) the dense meshes all tell one frame from another.
void MovedMeshes() {
    SetMeshGrid(meshSet.mesh1, 4, 4);
    SetMeshGrid(meshSet.mesh2, 4, 4);
    for (int r = 1; r < 3; ++r)
        for (int c = 1; c < 3; ++c) {
            MeshPoint& a = meshSet.mesh1.points[r * 4 + c];
            MeshPoint& b = meshSet.mesh2.points[r * 4 + c];
            a.x = static_cast<int16_t>(a.x + 3 * c);
            a.y = static_cast<int16_t>(a.y - 2 * r);
            b.x = static_cast<int16_t>(b.x - 4 * r);
            b.y = static_cast<int16_t>(b.y + 3 * c);
        }
}

}  // namespace

TEST(MorphView, FrameEqualsTheFrameKivoWrites) {
    const struct {
        const char* name;
        int warpMode, splineMorph, resample, start, end;
    } cases[] = {
        {"morph", 0, 0, 0, 1, 6},
        {"warp", 1, 0, 0, 2, 5},
        {"spline morph", 0, 1, 0, 1, 6},
        {"resampled spline warp", 1, 1, 1, 3, 6},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        const int w = 61, h = 43;
        FreshStore(w, h);
        FillSlot(SlotLeft, [](int x, int y) { return Encoded(x, y, 1); });
        FillSlot(SlotRight, [w, h](int x, int y) { return Encoded(w - 1 - x, h - 1 - y, 2); });
        settings.outputDir = dir.path();
        settings.textDisplay = 1;
        settings.frames.totalFrames = 6;
        settings.frames.startFrame = static_cast<int16_t>(c.start);
        settings.frames.endFrame = static_cast<int16_t>(c.end);
        settings.warpMode = static_cast<int16_t>(c.warpMode);
        settings.splineMorph = static_cast<int16_t>(c.splineMorph);
        settings.resample = static_cast<int16_t>(c.resample);
        sequenceDisplay = SequenceDisplay{};
        MovedMeshes();
        const Mesh mesh1 = meshSet.mesh1, mesh2 = meshSet.mesh2;
        UseScriptText("wait 200\nkey Space\n");
        testing::internal::CaptureStdout();
        Kivo();
        testing::internal::GetCapturedStdout();

        std::vector<uint8_t> previous;
        for (int f = c.start - 1; f <= c.end - 1; ++f) {
            std::vector<uint8_t> view;
            RenderMorphFrame(static_cast<int16_t>(f), view);
            EXPECT_EQ(std::memcmp(&meshSet.mesh1, &mesh1, sizeof(Mesh)), 0) << c.name;
            EXPECT_EQ(std::memcmp(&meshSet.mesh2, &mesh2, sizeof(Mesh)), 0) << c.name;
            const TgaImage frame = DecodeTga(FrameFileName(dir.path(), "KIVO", f + 1));
            ASSERT_TRUE(frame.ok) << c.name << " frame " << f + 1;
            ASSERT_EQ(view.size(), 3u * w * h);
            // The file's rows top first here; the view's as the file stores them, bottom first.
            int wrong = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const uint8_t* p = view.data() + 3 * ((h - 1 - y) * w + x);
                    const Bgr shown{p[0], p[1], p[2]};
                    wrong += shown == frame.pixels[y * w + x] ? 0 : 1;
                }
            EXPECT_EQ(wrong, 0) << c.name << " frame " << f + 1;
            EXPECT_NE(view, previous) << c.name << ": frame " << f + 1 << " is its own";
            previous = view;
        }
    }
}
