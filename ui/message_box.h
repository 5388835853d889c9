// A box of a few lines over the main screen, answered with any key; what it covered comes back.
#pragma once

#include <string>

// The lines of `text` (ended by new lines) in the small interface font, each broken at spaces to
// fit the box; at most six lines are shown.
void ShowMessageBox(const std::string& text);
