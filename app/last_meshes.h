// The meshes kept when the program ends, so that work not saved is not lost: both meshes,
// written all or nothing as a mesh file "last.msh" in the user's state directory, and loaded
// back with "/M LAST".
#pragma once

#include <string>

// The kept file's path; empty when the user has no state directory.
std::string LastMeshPath();
// Whether a "/M" word names the kept file ("LAST" in any letter case).
bool IsLastMeshWord(const std::string& word);
// At the program's end: keeps both meshes unless they are the new mesh of four corners (there
// is no work in it, and a kept file of real work must not be lost to it), and says where.
void KeepLastMeshes();
