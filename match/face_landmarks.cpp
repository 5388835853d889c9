#include "match/face_landmarks.h"

#include <unistd.h>

#include <algorithm>

#include "platform/environment.h"
#include "platform/module_loader.h"

namespace {

constexpr const char* kDebianModel = "/usr/share/dlib/shape_predictor_68_face_landmarks.dat";

// The detector's window is 80 pixels. A picture is searched at its own size up to 2048 pixels
// and reduced beyond, so that a pair of 1080p pictures stays well under a second; one of at
// most 640 pixels that shows no face is searched again at twice its size, so that faces down to
// about 40 pixels are seen (and those under the trusted width refused as too small, not
// missed). Enlarged first, the detector scores faces lower and the same false ones higher.
constexpr double kSearchedLongSide = 2048.0;
constexpr double kSmallPictureLongSide = 640.0;

// The detector scores a frontal face from about 0.4 (the astronaut with her features moved) to
// 1.5; parts of her suit score 0.04 to 0.06 and are neither a second face nor the largest one.
constexpr double kLeastFaceScore = 0.2;

double DetectScale(int width, int height) {
    return std::min(1.0, kSearchedLongSide / std::max(width, height));
}

const FaceModuleTable* OpenFaceModule(std::string& reason) {
    std::string why;
    void* entry = platform::ModuleEntry("faces", TARVIK_FACE_MODULE_ENTRY, why);
    if (entry == nullptr) {
        reason =
            "Faces need dlib: install libdlib-dev (and build again if the program was built "
            "without it). " +
            why;
        return nullptr;
    }
    return reinterpret_cast<FaceModuleEntry>(entry)();
}

}  // namespace

std::string FaceModelPath() {
    return platform::EnvText("TARVIK_FACE_MODEL", kDebianModel);
}

FaceAnswer FindFace(const uint8_t* grey, int width, int height, FaceFound& face,
                    std::string& reason) {
    face = FaceFound{};
    const FaceModuleTable* module = OpenFaceModule(reason);
    if (module == nullptr) return FaceAnswer::Unavailable;
    const std::string model = FaceModelPath();
    char why[512] = {};
    if (access(model.c_str(), R_OK) != 0) {
        reason = "Faces need the landmark model " + model + ": install libdlib-data";
        return FaceAnswer::Unavailable;
    }
    if (module->loadModel(model.c_str(), why, sizeof why) != 0) {
        reason = "The landmark model " + model + " cannot be read: " + why;
        return FaceAnswer::Unavailable;
    }
    int found = module->findFaces(grey, width, height, DetectScale(width, height), kLeastFaceScore,
                                  &face.largest, why, sizeof why);
    if (found == 0 && std::max(width, height) <= kSmallPictureLongSide)
        found = module->findFaces(grey, width, height, 2.0, kLeastFaceScore, &face.largest, why,
                                  sizeof why);
    if (found < 0) {
        reason = why;
        return FaceAnswer::Unavailable;
    }
    face.faces = found;
    if (found == 0) return FaceAnswer::NoFace;
    if (face.largest.right - face.largest.left < static_cast<float>(kSmallestFacePixels))
        return FaceAnswer::TooSmall;
    return FaceAnswer::Found;
}
