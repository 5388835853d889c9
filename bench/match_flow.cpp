// The automatic match on one core: optical flow both ways between a photo and a known smooth
// warp of it, and the mesh read from it, at 640x480 and 1920x1080; with how close a 12 x 12
// mesh lands to the true positions, and the agreement a real stereo pair and the bundled face
// and cat reach.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "match/flow_match.h"
#include "tests/match_pairs.h"

using namespace matchtest;

int main() {
    std::string reason;
    if (!SetFlowThreads(1, reason)) {
        std::printf("match: %s\n", reason.c_str());
        return 1;
    }
    if (SkimagePhoto("astronaut").width == 0) {
        std::printf("match: skimage's photos are not installed (python3-skimage)\n");
        return 1;
    }
    for (const char* name : {"astronaut", "chelsea", "coffee"}) {
        for (auto [w, h] : {std::pair{640, 480}, std::pair{1920, 1080}}) {
            const KnownWarp pair = MakeKnownWarp(name, w, h);
            const Mesh mesh = EvenMesh(12, w, h);
            double best = 1e9;
            FlowMatch m;
            for (int run = 0; run < 3; ++run) {
                const auto t0 = std::chrono::steady_clock::now();
                m = MatchPictures(pair.before, pair.after, mesh, mesh);
                const auto t1 = std::chrono::steady_clock::now();
                best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
            }
            const std::vector<double> errors = SortedErrors(pair.field, mesh, m.mesh2);
            std::printf(
                "match %s %dx%d, one core: %.0f ms (both flows and the mesh), agreement %.1f%%, "
                "12x12 error median %.2f px, 95th %.2f px, max %.2f px (%d points guessed)\n",
                name, w, h, best, m.agreementPercent, Percentile(errors, 50),
                Percentile(errors, 95), errors.back(), m.guessedPoints);
        }
    }
    const Bgr left = Cover(SkimagePhoto("motorcycle_left"), 640, 480);
    const Bgr right = Cover(SkimagePhoto("motorcycle_right"), 640, 480);
    const FlowMatch stereo = MatchPictures(GreyFromBgr(left.bytes.data(), 640, 480),
                                           GreyFromBgr(right.bytes.data(), 640, 480),
                                           EvenMesh(12, 640, 480), EvenMesh(12, 640, 480));
    std::printf("match stereo motorcycle: agreement %.1f%% (%s)\n", stereo.agreementPercent,
                stereo.matched ? "matched" : "refused");
    const Bgr face = ReadPlainTga(TARVIK_SOURCE_DIR "/samples/FACE.TGA");
    const Bgr cat = ReadPlainTga(TARVIK_SOURCE_DIR "/samples/CAT.TGA");
    const FlowMatch m =
        MatchPictures(GreyFromBgr(face.bytes.data(), face.width, face.height),
                      GreyFromBgr(cat.bytes.data(), cat.width, cat.height),
                      EvenMesh(12, face.width, face.height), EvenMesh(12, face.width, face.height));
    std::printf("match face to cat: agreement %.1f%% (%s)\n", m.agreementPercent,
                m.matched ? "matched" : "refused");
    return 0;
}
