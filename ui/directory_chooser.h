// The directory chooser: the subdirectories of outputDir in a list the user walks with the
// mouse. It draws over the screen and does not put back what was under it; its callers do.
#pragma once

// Opens on outputDir (on the program's current directory when outputDir cannot be entered).
// "Okay": outputDir becomes the directory listed, and the result is 0. "Cancel": -1, outputDir
// unchanged. The program's current directory is the same afterwards.
int ChooseDirectory();
