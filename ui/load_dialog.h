// The load dialog over the program's current directory: mesh files to load a mesh, or picture
// files (TGA, GIF, PNG, JPEG by extension, any letter case) to change a picture while it runs.
#pragma once

#include <string>

// The chosen file's path; empty on Cancel.
std::string ChooseFileToLoad(bool pictures);
