// The preview's frame computation: the two 160 x 100 grey copies and the 20 frames of the
// default sequence (warp of both copies, blend into a scratch page each) on the samples, at the
// samples' 320x200 and at a 1024x768 working size.
//   bench_preview_frames [--repeat N]
#include "morph/preview_frames.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/settings.h"
#include "image/ems.h"
#include "image/image_store.h"
#include "mesh/mesh_model.h"
#include "morph/frame_schedule.h"
#include "platform/backend.h"
#include "platform/emm.h"

namespace {

using Clock = std::chrono::steady_clock;

// The samples are uncompressed 24-bit TGA files; their rows as blue, green, red, top first.
bool ReadTga(const std::string& path, int& w, int& h, std::vector<uint8_t>& bgr) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    uint8_t header[18];
    // Only uncompressed 24-bit pictures pass.
    bool ok = std::fread(header, 1, 18, f) == 18 && header[2] == 2 && header[16] == 24;
    w = header[12] | header[13] << 8;
    h = header[14] | header[15] << 8;
    // Skips the identification field, whose length is the header's first byte, to reach the
    // pixels.
    std::fseek(f, 18 + header[0], SEEK_SET);
    std::vector<uint8_t> raw(static_cast<size_t>(w) * h * 3);
    ok = ok && std::fread(raw.data(), 1, raw.size(), f) == raw.size();
    std::fclose(f);
    if (!ok) return false;
    const bool topFirst = (header[17] & 0x20) != 0;
    // bgr is touched only once the whole file has been read, but w and h are overwritten even when
    // the result is false.
    bgr.resize(raw.size());
    for (int y = 0; y < h; ++y) {
        // Without the top-first bit the rows are stored from the bottom, so row 0 of a 200-row
        // picture is taken from file row 199.
        const int src = topFirst ? y : h - 1 - y;
        std::memcpy(bgr.data() + static_cast<size_t>(y) * w * 3,
                    raw.data() + static_cast<size_t>(src) * w * 3, static_cast<size_t>(w) * 3);
    }
    return true;
}

// Both samples into SlotLeft and SlotRight, enlarged to the working size by nearest pixels.
void StoreSamples(const std::vector<uint8_t> (&images)[2], int sw, int sh) {
    const int w = settings.workWidth, h = settings.workHeight;
    std::vector<uint8_t> row(3 * static_cast<size_t>(w));
    for (int k = 0; k < 2; ++k)
        for (int y = 0; y < h; ++y) {
            // The whole-number division rounds down and stays inside the sample: enlarging 200
            // rows to 768, row 767 reads 767 * 200 / 768 = 199.
            const int sy = y * sh / h;
            for (int x = 0; x < w; ++x)
                std::memcpy(&row[3 * x],
                            &images[k][(static_cast<size_t>(sy) * sw + x * sw / w) * 3], 3);
            // k serves as the slot, with the second picture starting h rows below the first.
            WriteRgbRow(row.data(), 0, k * h + y, w);
        }
}

// A 7 x 7 mesh with its inner points moved apart in the two meshes.
void MakeMeshes() {
    const int w = settings.workWidth, h = settings.workHeight, n = 7;
    for (Mesh* m : {&meshSet.mesh1, &meshSet.mesh2}) {
        m->rows = m->cols = n;
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) {
                int x = c * w / (n - 1), y = r * h / (n - 1);
                if (r > 0 && c > 0 && r < n - 1 && c < n - 1) {
                    // The opposite signs push a point one way in mesh 1 and the other way in mesh
                    // 2.
                    const int s = m == &meshSet.mesh1 ? 1 : -1;
                    // The last factor is -1, 0 or 1, so a point moves by a fortieth of the width
                    // or not at all. At 320x200 the point in row 1, column 1 starts at (53, 33)
                    // and goes to (61, 33) in mesh 1 and (45, 33) in mesh 2.
                    x += s * w / 40 * ((r + c) % 3 - 1);
                    y += s * h / 40 * ((r * c) % 3 - 1);
                }
                m->points[r * n + c] = MeshPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)};
            }
    }
}

}  // namespace

int main(int argc, char** argv) {
    int repeat = 20;
    // The value is held to at least 1, so the list of times is never empty when the median is
    // taken.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--repeat") repeat = std::max(1, std::atoi(argv[i + 1]));
    platform::SetBackend(platform::CreateHeadlessBackend(true));
    std::vector<uint8_t> images[2];
    int sw = 0, sh = 0;
    const std::string dir = std::string(TARVIK_SOURCE_DIR) + "/samples/";
    // Both reads write the same sw and sh, and StoreSamples uses that one pair for both pictures,
    // so the two samples must be equal in size.
    if (!ReadTga(dir + "FACE.TGA", sw, sh, images[0]) ||
        !ReadTga(dir + "CAT.TGA", sw, sh, images[1])) {
        std::fprintf(stderr, "cannot read the samples in %s\n", dir.c_str());
        return 1;
    }
    // These vectors own the memory that previewImages points into. They must not be resized while
    // it is in use, as that could move the blocks.
    std::vector<uint8_t> blocks[4];
    for (auto& b : blocks) b.assign(kPreviewBlockBytes, 0);
    previewImages =
        PreviewImages{blocks[0].data(), blocks[1].data(), blocks[2].data(), blocks[3].data()};

    const int sizes[2][2] = {{320, 200}, {1024, 768}};
    for (const auto& size : sizes) {
        setenv("TARVIK_EMS_PAGES", "4096", 1);
        // The old store is let go before its record is cleared and the manager reset; the new size
        // must be in settings before the store is allocated and the samples and meshes are made.
        ReleaseImageStore();
        imageStore = ImageStore{};
        platform::emm::ResetManager();
        EmsForget();
        settings = Settings{};
        settings.workWidth = static_cast<int16_t>(size[0]);
        settings.workHeight = static_cast<int16_t>(size[1]);
        settings.mode256 = 1;
        AllocateImageStore();
        FillRowStartTable();
        StoreSamples(images, sw, sh);
        MakeMeshes();
        // Kept because the preview scales the meshes of meshSet in place. Without the copy back at
        // the start of each run, the second run would scale meshes that are already small.
        const MeshSet editable = meshSet;
        std::vector<double> times;
        for (int r = 0; r < repeat; ++r) {
            meshSet = editable;
            // Restoring the meshes is left out of the time, while scaling them and making the grey
            // copies is counted.
            const auto start = Clock::now();
            ScaleMeshForPreview(meshSet.mesh1, size[0], size[1]);
            ScaleMeshForPreview(meshSet.mesh2, size[0], size[1]);
            FillPreviewRowStart();
            FillPreviewSource(previewImages.sourceLeft, SlotLeft, size[0], size[1]);
            FillPreviewSource(previewImages.sourceRight, SlotRight, size[0], size[1]);
            const FrameParams& f = settings.frames;
            // The range in settings counts from 1 and the schedule from 0, so frames 1 to 20
            // become k = 0 to 19.
            for (int k = f.startFrame - 1; k <= f.endFrame - 1; ++k) {
                BuildPreviewFrameMesh(WarpFraction(static_cast<int16_t>(k), f.totalFrames));
                // Warps onto the mesh built just before, so the two calls must keep this order,
                // with the blend after them.
                WarpPreviewFrame(false);
                const FadePercent weights = FadeWeights(static_cast<int16_t>(k), f.totalFrames);
                // Scratch pages count from 0 at the first frame of the range, whatever that
                // frame's number is. If no page can be mapped, the blend is skipped and the loop
                // goes on.
                auto* page = const_cast<uint8_t*>(MapScratchPage(k - (f.startFrame - 1)));
                if (page != nullptr) BlendPreviewFrame(page, weights.a, weights.b, false);
            }
            times.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        // After sorting, the first entry is the best run. For an even count the median is the
        // upper of the middle two, entry 10 of the default 20.
        std::sort(times.begin(), times.end());
        std::printf(
            "preview frames, %dx%d working size, 7x7 mesh, 20 frames: median %.2f ms, best %.2f ms "
            "(%d runs)\n",
            size[0], size[1], times[times.size() / 2], times.front(), repeat);
    }
    // Drops the pointers into blocks before those vectors are destroyed at the end of main.
    previewImages = PreviewImages{};
    ReleaseImageStore();
    return 0;
}
