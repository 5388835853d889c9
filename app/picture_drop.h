// Pictures dropped on the window: a file dropped on the left half replaces the before picture,
// on the right half the after picture (zoomed, the one shown). The meshes stay as they are.
#pragma once

#include "platform/file_drops.h"

// Takes the drop: the first file of it is loaded; a file that cannot be had shows its message
// in a box and changes nothing.
void HandleDrop(const platform::FileDrop& drop);
// The window's title names the two pictures: "TARVIK 2.0 - FACE.TGA and CAT.TGA".
void ShowPictureNames();
// O: the load dialog lists the picture files; the chosen one replaces the picture of the half
// the pointer is over (zoomed, the one shown), as a drop there would.
void OpenPictureCommand();
// Replaces picture `image` (1 before, 2 after) by the file at `path`, redoing what is made from
// the pictures, and redraws the screen; false when it could not be loaded (the box has said why).
bool ReplacePictureFromFile(const std::string& path, int image);
