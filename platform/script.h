// TARVIK_SCRIPT=FILE: scripted input, one action per line ('#' starts a comment line):
//   move X Y | movepx X Y | press left|right|both | release | click X Y [right]
//   key K (a character, Enter, Esc, Backspace, Space, F1, Left, Right, Up, Down, Shift+ an
//   arrow, Ctrl+ a letter, Ctrl+Shift+Z) | wheel up|down | type TEXT | wait N | shot FILE.png
//   | drop X Y FILE (a file dropped at layout position X, Y, as from a file manager)
// Each action takes effect when the program next reads the device it is for (mouse actions only
// once the program has set the pointer's range, so start-up's reads take none); a shot is taken
// at the read that takes the action after it (the screen the user acts on), or at the next
// input read when a wait or nothing follows; a wait lets N timer ticks pass first.
#pragma once

#include <string>
#include <vector>

namespace platform {

enum class ActionKind { MoveLayout, MovePixel, Press, Release, Wheel, Key, Wait, Shot, Drop };

struct ScriptAction {
    ActionKind kind = ActionKind::Wait;
    int x = 0;  // position, key code, button bits, wheel steps or ticks
    int y = 0;
    std::string file;  // shot, drop
    int line = 0;      // line of the script, for messages
    std::string text;  // the line as written, for messages
};

// Parses a script; on a malformed line returns false with a message naming it.
bool ParseScript(const std::string& source, std::vector<ScriptAction>& actions, std::string& error);

// Loads TARVIK_SCRIPT when it is set; ends the run with a message when it cannot be read.
void LoadScriptFromEnvironment();
bool ScriptActive();
void UseScript(std::vector<ScriptAction> actions);  // tests
void ClearScript();

}  // namespace platform
