// The options dialog: eight switches, the frame file prefix and the output directory, changed
// while the program runs. The boxes take effect on "Okay" only; the prefix and the directory
// at once.
#pragma once

#include "ui/checkboxes.h"

// The dialog's boxes, filled from the settings at every opening.
extern CheckboxGroup optionsBoxes;

// After the colour setting or a picture changed: new colour tables and display copies, the
// warped view again in warp mode, and the main screen redrawn.
void ApplyColourDisplay();
// Runs the dialog to its end.
void OptionsDialog();
// The whole dialog: box, check boxes, prefix field, buttons; shows the pointer.
void DrawOptionsDialog();
