/*
 * Turns key codes and wheel steps on the main screen into commands. The table kKeys serves both
 * the lookup and the help text: IsMainKey and HandleMainKey search it through Find, and HelpLines
 * prints its descriptions. The main loop uses IsMainKey to choose which keys to take from the
 * buffer, then passes the code to HandleMainKey. The wheel has no table, since its effect depends
 * on the zoom state and the panel under the pointer.
 */
#include "app/main_keys.h"

#include "app/auto_mesh.h"
#include "app/edit_commands.h"
#include "app/face_command.h"
#include "app/picture_drop.h"
#include "base/settings.h"
#include "platform/keyboard.h"
#include "ui/help_box.h"
#include "ui/main_screen.h"
#include "ui/pointer.h"

namespace {

using platform::kKeyShift;

int Step(int code) {
    return (code & kKeyShift) != 0 ? 10 : 1;
}

void Nudge(int code) {
    const int n = Step(code);
    // The Shift flag is taken off so that plain and shifted arrows share these cases: Shift+Left
    // has n = 10 and calls NudgeCommand(-10, 0).
    switch (code & ~kKeyShift) {
        case platform::kKeyLeft:
            NudgeCommand(-n, 0);
            break;
        case platform::kKeyRight:
            NudgeCommand(n, 0);
            break;
        case platform::kKeyUp:
            NudgeCommand(0, -n);
            break;
        case platform::kKeyDown:
            NudgeCommand(0, n);
            break;
        default:
            break;
    }
}

// A row has room for four codes, and unused places stay 0. Letters must be upper case here,
// because Find raises small ones before it compares. The first matching row wins, so a code
// repeated in a later row would not be reached.
const std::vector<MainKey> kKeys = {
    {{platform::kKeyCtrlZ}, "Ctrl+Z", "undo the last mesh edit", [](int) { UndoCommand(); }},
    {{platform::kKeyCtrlY, platform::kKeyCtrlZ + kKeyShift},
     "Ctrl+Y, Ctrl+Shift+Z",
     "redo what was undone",
     [](int) { RedoCommand(); }},
    {{'P'}, "P", "show or hide the point handles", [](int) { ToggleHandles(); }},
    {{platform::kKeyLeft, platform::kKeyRight, platform::kKeyUp, platform::kKeyDown},
     "Arrows",
     "move the selected point one pixel",
     Nudge},
    {{platform::kKeyLeft + kKeyShift, platform::kKeyRight + kKeyShift, platform::kKeyUp + kKeyShift,
      platform::kKeyDown + kKeyShift},
     "Shift+Arrows",
     "move it ten pixels",
     Nudge},
    {{'M'}, "M", "match mesh 2 to mesh 1 by the pictures", [](int) { MatchCommand(); }},
    {{'F'}, "F", "fill mesh 2 from the points placed by hand", [](int) { FillCommand(); }},
    {{'O'},
     "O",
     "open a picture for the half the pointer is on",
     [](int) { OpenPictureCommand(); }},
    {{'V'}, "V", "right panel: the morph's frame, or the picture", [](int) { ToggleMorphView(); }},
    {{',', '.'},
     ", and .",
     "the morph view's previous or next frame",
     [](int code) { StepMorphView(code == ',' ? -1 : 1); }},
    {{'L'}, "L", "both meshes from the faces' landmarks", [](int) { FaceCommand(); }},
    {{platform::kKeyF1, '?'}, "F1, ?", "this help", [](int) { ShowHelp(); }},
};

const char* const kMouseLines[] = {
    "Left button on a point: drag it (with handles: within 4 pixels)",
    "Right button in the margin beside a picture: insert a line",
    "Both buttons: redraw the pictures",
    "Wheel over a picture: zoom it; wheel in the zoomed view: back",
    "Wheel over the morph view: its previous or next frame",
};

bool Over(int x1, int y1, int x2, int y2) {
    return PointerIn(x1, y1, x2, y2) == 1;
}

}  // namespace

const std::vector<MainKey>& MainKeys() {
    return kKeys;
}

namespace {

// Changes the caller's code too: 'p' becomes 'P', and that is what the row's function receives.
const MainKey* Find(int& code) {
    if (code >= 'a' && code <= 'z') code = code - 'a' + 'A';
    for (const MainKey& key : kKeys)
        for (int c : key.codes)
            if (c != 0 && c == code) return &key;
    return nullptr;
}

}  // namespace

bool IsMainKey(int code) {
    return Find(code) != nullptr;
}

bool HandleMainKey(int code) {
    if (const MainKey* key = Find(code)) {
        key->run(code);
        return true;
    }
    return false;
}

void HandleMainWheel(int steps) {
    if (steps == 0) return;
    // A zoomed view uses up the wheel here: a step down goes back to both panels, a step up does
    // nothing.
    if (settings.zoomState != Both) {
        if (steps > 0) {
            HidePointer();
            settings.zoomState = Both;
            DrawMainScreen();
            ShowPointer();
        }
        return;
    }
    // Tested before the zoom, because the morph view fills the right panel: over it both
    // directions step the frame, so -1 goes back one.
    if (MorphViewOn() && Over(330, 10, 630, 310)) {
        StepMorphView(steps);
        return;
    }
    // Both panels are already shown, so there is nothing to zoom out of; only steps up go on.
    if (steps > 0) return;
    if (Over(10, 10, 310, 310))
        ZoomTo(1);
    else if (Over(330, 10, 630, 310))
        ZoomTo(2);
}

std::vector<std::string> HelpLines() {
    std::vector<std::string> lines(std::begin(kMouseLines), std::end(kMouseLines));
    lines.emplace_back("");
    // One line for each row in table order, such as "P: show or hide the point handles".
    for (const MainKey& key : kKeys) lines.push_back(std::string(key.keys) + ": " + key.does);
    lines.emplace_back("Any key or click closes this box.");
    return lines;
}

void ShowHelp() {
    ShowHelpBox(HelpLines());
}
