// Frame file names: "<dir>/<prefix>0000.tga", the frame number's digits written over the end of
// the four zeros; a number of five digits widens the field (KIVO12345.tga), so every frame
// number gives its own name.
#pragma once

#include <string>

std::string FrameFileName(const std::string& directory, const std::string& prefix, int frame);
// directory + separator + name, with no second separator after a root.
std::string JoinPath(const std::string& directory, const std::string& name);
