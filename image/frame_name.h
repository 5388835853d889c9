// Frame file names: "<dir>/<prefix>0000.tga", the frame number's digits written over the end of
// the four zeros (a number of five or more digits overwrites the end of the prefix too).
#pragma once

#include <string>

std::string FrameFileName(const std::string& directory, const std::string& prefix, int frame);
// directory + separator + name, with no second separator after a root.
std::string JoinPath(const std::string& directory, const std::string& name);
