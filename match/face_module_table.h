// What the face-landmark module answers, in plain types only: the module links dlib and
// nothing of ours, the core opens it on demand and calls through this table.
#pragma once

#include <cstdint>

constexpr int kFaceLandmarkCount = 68;

struct FaceModuleFace {
    // The detector's box and the landmarks, in pixels of the picture given.
    float left = 0, top = 0, right = 0, bottom = 0;
    float x[kFaceLandmarkCount] = {};
    float y[kFaceLandmarkCount] = {};
};

struct FaceModuleTable {
    // 0 when the landmark model at `path` is loaded (it stays loaded until another path is asked
    // for);
    // otherwise the reason in `reason`.
    int (*loadModel)(const char* path, char* reason, int reasonBytes);
    // Looks for faces in a grey picture of `width` x `height` bytes, searched at `detectScale`
    // times its size (the detector finds faces of about 80 pixels and more at the size it
    // searches); a detection scored under `minScore` is no face. Answers the number of faces
    // found and fills `largest` with the largest one's box and landmarks, found at full size; -1
    // with the reason when no model is loaded.
    int (*findFaces)(const uint8_t* grey, int width, int height, double detectScale,
                     double minScore, FaceModuleFace* largest, char* reason, int reasonBytes);
};

using FaceModuleEntry = const FaceModuleTable* (*)();
#define TARVIK_FACE_MODULE_ENTRY "tarvik_face_module"
