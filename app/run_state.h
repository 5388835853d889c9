#pragma once

// The program's run state back to its start: settings and command words, the image store and
// its pages, the meshes and their history, the panel scale, the pointer, the button groups,
// the options' check boxes, the directory listing of the file dialogs,
// the colour tables, the preview, the frame and warp counters and the screen's display entries
// (which draw nothing until the screen installs them again). The expanded memory the store
// held is given back to the manager first, so this comes before a reset of the emulated PC.
void ResetRunState();
