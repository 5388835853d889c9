// Text mode is the terminal. What the program prints in text mode goes to standard output;
// clearing and positioning use ANSI escapes only when standard output is a terminal, otherwise
// the output stays plain lines.
#pragma once

namespace platform {

void TextClearScreen();
// Row and column from 1, as the text position of the graphics library.
void TextSetPosition(int row, int column);
void TextPrint(const char* text);
void TextPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A value that overwrites itself at (row, column), such as a percentage: on a terminal every
// update is shown in place; in plain output only the final one is printed, as its own line.
void TextProgress(int row, int column, const char* text, bool final);
bool StdoutIsTerminal();
// A line for the user on standard error, beside whatever text mode shows.
void ErrorLine(const char* text);

// Whether the emulated adapter is in text mode (keys then come from the terminal).
bool InTextMode();
void SetInTextMode(bool textMode);

// Keys typed on the terminal, read in raw mode while text mode is shown.
bool TerminalCanDeliverKeys();
void PumpTerminalKeys();
void RestoreTerminal();

}  // namespace platform
