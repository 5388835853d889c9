// The largest face of a picture and its 68 landmarks, found by the face module (dlib), which is
// opened on the first call. The landmarks follow the usual 68-point layout: jaw 0-16, brows
// 17-26, nose 27-35, eyes 36-47 (outer corners 36 and 45), mouth 48-67 (corners 48 and 54).
#pragma once

#include <cstdint>
#include <string>

#include "match/face_module_table.h"

// A face whose detector box is narrower than this, in working pixels, is too small to be
// trusted: its landmarks are then a few pixels apart and their errors as large as the features.
constexpr int kSmallestFacePixels = 64;

struct FaceFound {
    int faces = 0;  // faces seen; the box and landmarks are the largest one's
    FaceModuleFace largest;
};

enum class FaceAnswer { Found, NoFace, TooSmall, Unavailable };

// Where the landmark model is read from: TARVIK_FACE_MODEL, or where Debian's libdlib-data
// installs it.
std::string FaceModelPath();

// Looks in a grey picture, one byte a pixel, row by row. Unavailable comes with the reason,
// naming the package to install.
FaceAnswer FindFace(const uint8_t* grey, int width, int height, FaceFound& face,
                    std::string& reason);
