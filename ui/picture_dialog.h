// The load dialog listing picture files (TGA, GIF, PNG, JPEG by extension, any letter case) of
// the program's current directory, to choose a picture while the program runs.
#pragma once

#include <string>

// The chosen file's path; empty on Cancel.
std::string ChoosePictureDialog();
