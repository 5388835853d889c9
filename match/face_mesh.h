// Meshes for a morph between two faces. Mesh 1 has its rows and columns through the first
// face's features (brows, eyes and their corners, nose, mouth and its corners, chin and jaw),
// a margin line beyond the face on each side, and equally spaced lines out to the picture's
// border, so the background moves with the face. Mesh 2 is mesh 1 carried by a thin-plate
// spline through the 68 landmark pairs, with the picture's border held, under the mesh rules.
#pragma once

#include <string>
#include <vector>

#include "match/face_module_table.h"
#include "mesh/mesh_model.h"

struct FaceMesh {
    Mesh mesh;
    // Which rows and columns were placed at a landmark; the others are margin and border lines.
    std::vector<bool> featureRow, featureCol;
};

FaceMesh DesignFaceMesh(const FaceModuleFace& face, int width, int height);

// Mesh 2 for `design` (mesh 1 over the picture of `face1`), so that the landmarks of `face1`
// go to those of `face2`. False with the reason when the landmarks cannot be fitted.
bool CarryFaceMesh(const FaceMesh& design, const FaceModuleFace& face1, const FaceModuleFace& face2,
                   int width, int height, Mesh& mesh2, std::string& reason);
