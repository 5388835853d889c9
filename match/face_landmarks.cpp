#include "match/face_landmarks.h"

#include <unistd.h>

#include <algorithm>

#include "platform/environment.h"
#include "platform/module_loader.h"

namespace {

constexpr const char* kDebianModel = "/usr/share/dlib/shape_predictor_68_face_landmarks.dat";

// The detector's window is 80 pixels: smaller pictures are searched enlarged so that faces
// down to the trusted size are seen, larger ones reduced so that a 1080p pair stays well under
// a second. A face fills much of a picture meant for a face morph, so the reduction loses none
// worth having.
constexpr double kSearchedLongSide = 1024.0;

double DetectScale(int width, int height) {
    const double longSide = std::max(width, height);
    if (longSide <= 640.0) return 2.0;
    return std::min(1.0, kSearchedLongSide / longSide);
}

const FaceModuleTable* OpenFaceModule(std::string& reason) {
    std::string why;
    void* entry = platform::ModuleEntry("faces", TARVIK_FACE_MODULE_ENTRY, why);
    if (entry == nullptr) {
        reason = "Faces need dlib: install libdlib-dev (" + why + ")";
        return nullptr;
    }
    return reinterpret_cast<FaceModuleEntry>(entry)();
}

}  // namespace

std::string FaceModelPath() {
    return platform::EnvText("TARVIK_FACE_MODEL", kDebianModel);
}

FaceAnswer FindFace(const GreyPicture& picture, FaceFound& face, std::string& reason) {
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
    const int found =
        module->findFaces(picture.pixels.data(), picture.width, picture.height,
                          DetectScale(picture.width, picture.height), &face.largest, why, sizeof why);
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
