// Writing both meshes to a mesh file and reading them back, scaled to the working size, with
// the panels brought up to date. Called with the pointer shown; failures are told in a box.
#pragma once

#include <string>

#include "mesh/mesh_file_format.h"

// 0 when the file was written whole. Otherwise -1 after a box has said "Could not open file!"
// (no new file could be made) or "Could not write file!" (a write or the close failed); an
// earlier file of that name is then left as it was.
int WriteMeshFile(const std::string& path);

// 0 when the meshes were replaced by the file's. -1 when the file did not open (box, then the
// message on standard output and the main screen redrawn) or is not a sound mesh file (a box
// with the reason); the meshes, the overlays and the line history stay as they were.
int ReadMeshFile(const std::string& path);

// Reads and checks a mesh file without drawing: Ok and the contents, or why not. `opened` tells
// whether the file could be opened and read at all.
MeshFileStatus LoadMeshFileContents(const std::string& path, MeshFileContents& out, bool& opened);
// Puts decoded contents into mesh1 and mesh2 at the working size and updates the overlays (and
// the warped view in warp mode); the line history is kept.
void ApplyMeshFile(const MeshFileContents& contents);
