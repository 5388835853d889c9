// A stroke font file read from its text (the records are described in graphics_fonts.cpp), so
// that its reading can be tried on any bytes.
#pragma once

#include <string>

#include "platform/graphics_state.h"

namespace platform {

// False, with what is wrong and where, for a damaged or cut file.
bool ParseStrokeFont(const std::string& text, StrokeFont& font, std::string& problem);

}  // namespace platform
