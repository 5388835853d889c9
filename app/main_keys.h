// The keys and the wheel of the main screen, in one table beside the buttons. The help box is
// drawn from the same table, so the two cannot disagree; a command of another room adds its
// row here.
#pragma once

#include <string>
#include <vector>

struct MainKey {
    int codes[4] = {};      // the key codes that run it (letters upper case: either case works)
    const char* keys = "";  // how the help box names them
    const char* does = "";
    void (*run)(int code) = nullptr;
};

const std::vector<MainKey>& MainKeys();
// Whether a key has a command on the main screen. The main screen takes only these out of the
// buffer: any other key waits there for the next reader, as it always did.
bool IsMainKey(int code);
// Runs the command of a key read on the main screen; false when the key has none.
bool HandleMainKey(int code);
// Wheel steps (negative up) with the pointer where it is.
void HandleMainWheel(int steps);
// The help box's lines: the mouse, then every key of the table.
std::vector<std::string> HelpLines();
// F1 and ?: the help box.
void ShowHelp();
