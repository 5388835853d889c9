// The command line: two image files, then options.
#pragma once

#include <string>
#include <vector>

// The words after the program name, kept for start-up's second pass over the mode words.
// Option words stay upper-cased as the parse left them.
extern std::vector<std::string> commandWords;

// Why the run cannot go on after parsing; empty when it can.
struct CommandLineProblem {
    std::string message;
};

// Puts the defaults into `settings` and reads the words into it. Prints the usage screen,
// waits for one key and ends with exit code 1 when fewer than two words follow the program
// name. Mode words are handed, in order, to `modeTest` (may be null).
void ParseCommandLine(int argc, char** argv, void (*modeTest)(const std::string& word));

// The same option rules on a list of words (the words after the program name); returns false
// instead of ending the program when the usage screen is due. Tests use it.
bool ParseCommandWords(std::vector<std::string>& words, void (*modeTest)(const std::string& word),
                       std::string* problem);

bool IsModeWord(const std::string& word);
// Whether an option word (after the two file names) is "/K", in any letter case: start-up
// must know before the mode words are tried.
bool HasRenderAtOnceWord(int argc, char** argv);
void PrintUsage();

constexpr const char* kVersionLine = "TARVIK 2.0 for Linux";
// "--help" or "-h" (the usage screen, then the words beyond the original) and "--version":
// printed at once, true when one of them was given.
bool PrintInfoIfAsked(int argc, char** argv);
