// The typeface "modern" in the interface and list sizes of the current mode, text drawing with
// its relief, and text width in layout units.
#pragma once

#include <string>

// Registers the "*.FON" fonts of the current directory (else those beside the executable or in
// the installed data directory) and selects the interface size; ends the program with
// "Error: can't register fonts" (exit code 1) when there are none.
void RegisterFonts();
// small = 1: the list size; 0: the interface size.
void SelectFont(int small);
// The option string for the current screenWidth, e.g. "t'modern'h15w11b".
std::string FontOptions(int small);
// Black text with a dark relief, its top-left corner at layout (x, y); leaves the colour at 0.
void DrawText(int x, int y, const std::string& text);
// Width of text in layout units.
int TextWidth(const std::string& text);
