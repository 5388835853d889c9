/*
 * Makes one frame of the sequence in memory. The three meshes are saved, densified for a spline
 * run, turned into the frame mesh for f and rendered; the finished bytes are copied to the caller
 * and the saved meshes put back.
 */
#include "morph/morph_view.h"

#include <cstring>

#include "base/settings.h"
#include "image/image_store.h"
#include "mesh/mesh_model.h"
#include "mesh/spline_mesh.h"
#include "morph/frame_render.h"
#include "morph/frame_schedule.h"

void RenderMorphFrame(int16_t f, std::vector<uint8_t>& picture) {
    const FrameParams& frames = settings.frames;
    // A spline run densifies the meshes for its frames and puts them back after; so does this.
    const Mesh mesh1 = meshSet.mesh1, mesh2 = meshSet.mesh2, frameMesh = meshSet.frameMesh;
    if (settings.splineMorph != 0) {
        DensifyMesh(meshSet.mesh1);
        DensifyMesh(meshSet.mesh2);
    }
    BuildFrameMesh(WarpFraction(f, frames.totalFrames));
    {
        const StorePages pages;
        FrameRenderer renderer(pages, CurrentFrameJob());
        renderer.Render(meshSet.frameMesh, FadeWeights(f, frames.totalFrames),
                        [](uint32_t) { return true; });
        const size_t bytes = 3 * static_cast<size_t>(settings.workWidth) * settings.workHeight;
        picture.resize(bytes);
        // Copied inside the block, while the renderer and the pages it was given still exist.
        std::memcpy(picture.data(), renderer.Picture(), bytes);
    }
    meshSet.mesh1 = mesh1;
    meshSet.mesh2 = mesh2;
    meshSet.frameMesh = frameMesh;
}
