// The editing keys' commands of the main screen: undo and redo, handles, nudges, the morph
// view and the help box.
#pragma once

void UndoCommand();
void RedoCommand();
// P: shows or hides the handles.
void ToggleHandles();
// An arrow key: the selected point moves by dx, dy working-size pixels.
void NudgeCommand(int dx, int dy);
// V: the right panel shows a frame of the sequence, or the right picture again.
void ToggleMorphView();
bool MorphViewOn();
// , and .: the morph view's frame steps by `step` within the start and end frames.
void StepMorphView(int step);
// After every turn of the main loop: the morph view is made again when what it shows changed.
void RefreshMorphView();
// A picture changed: the morph view, when on, is made again from it (the caller redraws).
void RenewMorphView();
// The morph view off without a redraw (its picture is no longer shown).
void ForgetMorphView();
