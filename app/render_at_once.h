// Start-up additions for unattended work: the mesh file of "/M", warp mode from "/W", and the
// render of "/K" that needs no window and no display.
#pragma once

// The output directory ("/O", else the current one) and the mesh directory (the current one).
void TakeStartDirectories();
// Reads and checks the "/M" mesh file, if one was given, while still in text mode; a file that
// cannot be read or is no mesh file ends the run with its message and exit code 1.
void CheckStartMesh();
// Start-up and "/K" alike: without an expanded memory manager the program ends with its message
// and exit code 1.
void RequireExpandedMemory();
// What start-up and "/K" both load before anything is shown: the directories, both pictures and
// the row table of the working size, and the "/M" mesh file; a failure ends the program.
void LoadStartInputs();
// Once the main screen is up: the "/M" meshes as "Load" puts them in, the meshes of "/FACE" as
// L would, then "/W" as the "Warp" button would.
void ApplyStartOptions();

// The whole run of "/K" after the command line is read: the images, the meshes, every frame
// and the animations asked for, progress on the terminal. Ends with exit code 0 when all was
// made, otherwise with its message and a non-zero code.
[[noreturn]] void RenderAtOnce();
