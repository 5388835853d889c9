// The "Save" and "Load" commands: the directory chooser and a name prompt, or the load dialog
// with the directories and the mesh files of the program's current directory.
#pragma once

#include <string>

// Picks the directory (starting from meshDir, which then holds the choice), asks for a name and
// writes NAME.msh there. An empty name, or one that would make a hidden file or reach into
// another directory, saves nothing and the prompt says why.
void SaveMeshCommand();
// Lets the user choose a mesh file and loads it; Cancel changes nothing.
void LoadMeshDialog();

// Why a typed name cannot be a mesh file's name; nullptr when it can.
const char* RejectedMeshName(const std::string& name);
