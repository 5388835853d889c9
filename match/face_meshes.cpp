/*
 * Finds a face in each picture, left first, and stops at the first picture without a usable one.
 * Only when both have one is mesh 1 designed on the left face and carried onto the right one. Each
 * way out sets an answer and the lines to show, so a caller can tell the outcome without knowing
 * which step failed.
 */
#include "match/face_meshes.h"

#include "image/image_store.h"
#include "match/face_landmarks.h"
#include "match/face_mesh.h"
#include "match/grey_picture.h"

namespace {

// Indexed by side, in the same order as `pictures` and `faces` below.
const char* const kSides[] = {"left", "right"};

}  // namespace

FaceMeshes MakeFaceMeshes(const uint8_t* left, const uint8_t* right, int width, int height) {
    FaceMeshes made;
    const uint8_t* pictures[] = {left, right};
    FaceFound faces[2];
    for (int side = 0; side < 2; ++side) {
        std::string reason;
        const FaceAnswer answer = FindFace(pictures[side], width, height, faces[side], reason);
        const std::string picture = std::string("the ") + kSides[side] + " picture";
        switch (answer) {
            case FaceAnswer::Found:
                // Goes on with the next side of the outer loop; the other cases return.
                continue;
            case FaceAnswer::Unavailable:
                made.answer = FaceMeshAnswer::Unavailable;
                made.lines = {"Faces cannot be found here.", reason};
                return made;
            case FaceAnswer::NoFace:
                made.answer = FaceMeshAnswer::NoFace;
                made.lines = {"No face found in " + picture + ".", "The meshes are unchanged."};
                return made;
            // Shares the NoFace answer; only the lines tell the two apart.
            case FaceAnswer::TooSmall: {
                const FaceModuleFace& f = faces[side].largest;
                // Cutting the fraction keeps a refused width from being shown as the 64 that is
                // needed.
                const int wide = static_cast<int>(f.right - f.left);
                made.answer = FaceMeshAnswer::NoFace;
                made.lines = {"The face in " + picture + " is too small to be trusted:",
                              std::to_string(wide) + " pixels wide, at least " +
                                  std::to_string(kSmallestFacePixels) + " are needed.",
                              "The meshes are unchanged."};
                return made;
            }
        }
    }
    const FaceMesh design = DesignFaceMesh(faces[0].largest, width, height);
    std::string reason;
    if (!CarryFaceMesh(design, faces[0].largest, faces[1].largest, width, height, made.mesh2,
                       reason)) {
        made.answer = FaceMeshAnswer::NotFitted;
        made.lines = {"The landmarks of the two faces cannot be matched:", reason,
                      "The meshes are unchanged."};
        return made;
    }
    made.mesh1 = design.mesh;
    made.answer = FaceMeshAnswer::Made;
    // Both sides may add a line; with one face in each, `lines` stays empty.
    for (int side = 0; side < 2; ++side)
        if (faces[side].faces > 1)
            made.lines.push_back(std::to_string(faces[side].faces) + " faces in the " +
                                 kSides[side] + " picture: the largest one is used.");
    return made;
}

// The left picture's size is passed for both, so the two slots must hold pictures of one size.
FaceMeshes FaceMeshesFromStore() {
    const GreyPicture left = GreyFromStore(SlotLeft), right = GreyFromStore(SlotRight);
    return MakeFaceMeshes(left.pixels.data(), right.pixels.data(), left.width, left.height);
}
