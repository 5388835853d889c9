// The frame and the event loop the directory chooser and the load dialog share.
#pragma once

#include <string>

#include "ui/buttons.h"
#include "ui/file_list.h"

struct FileDialog {
    int X = 0;
    int Y = 0;
    int width = 0;
    int height = 210;
    bool withFiles = false;  // the load dialog: a file list beside the directory list
    ButtonGroup buttons;     // "Okay", "Cancel"
    std::string keptDir;     // the program's current directory, current again after every listing
};

// The chooser at (193, 135), 255 x 210, and the load dialog at (108, 135), 425 x 210.
FileDialog DirectoryChooserDialog();
FileDialog LoadDialog();

ListWidget DirList(const FileDialog& d);
ListWidget FileList(const FileDialog& d);

// The whole dialog over the screen; the caller hides the pointer.
void DrawFileDialog(const FileDialog& d);

// Runs the lists and the buttons until "Okay" (0, also a second click on a file name) or
// "Cancel" (-1); the mouse buttons are up when it returns.
int RunFileDialog(FileDialog& d);
