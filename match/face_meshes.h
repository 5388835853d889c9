// Both meshes from the faces of the two working pictures: mesh 1 through the first face's
// features, mesh 2 carried onto the second face by its landmarks. What L and /FACE do, without
// touching the meshes in use: the caller puts them in place or tells why not.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mesh/mesh_model.h"

enum class FaceMeshAnswer {
    Made,
    Unavailable,  // dlib or its landmark model is missing
    NoFace,       // a picture shows no face, or only one too small to be trusted
    NotFitted,    // the landmarks give no map (never seen on a real face)
};

struct FaceMeshes {
    FaceMeshAnswer answer = FaceMeshAnswer::NoFace;
    // What to tell: the failure, or (when made) that a picture held several faces, else empty.
    std::vector<std::string> lines;
    Mesh mesh1;
    Mesh mesh2;
};

// From two grey pictures of one size, one byte a pixel, row by row.
FaceMeshes MakeFaceMeshes(const uint8_t* left, const uint8_t* right, int width, int height);
// From the working pictures in the image store.
FaceMeshes FaceMeshesFromStore();
