// An editable mesh kept while something else stands in its place: the 10004-byte block in a
// temporary file, with a copy in memory that stands in should the file not read back.
#pragma once

#include <cstdio>

#include "mesh/mesh_model.h"

struct KeptMesh {
    std::FILE* file = nullptr;
    Mesh copy;
};

// Copies the mesh and writes its block to a new temporary file, rewound; false (and no file)
// when the file cannot be made or written, the copy alone then holds the mesh.
bool KeepMesh(KeptMesh& kept, const Mesh& mesh);
// Puts the kept mesh back, from the file where it reads back whole, else from the copy; the
// file is closed.
void TakeBackMesh(KeptMesh& kept, Mesh& mesh);
// Closes the file without reading it back.
void DropKeptMesh(KeptMesh& kept);
