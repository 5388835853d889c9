// The help box (F1): lines of text in a box over the main screen, closed by any key or click,
// which puts back exactly what it covered.
#pragma once

#include <string>
#include <vector>

void ShowHelpBox(const std::vector<std::string>& lines);
