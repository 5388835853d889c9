// Folded cells before a render: they make seams and smears in every frame.
#pragma once

// The cells folded in either mesh now.
int FoldedCellCount();
// Before "Kivo!" and "Preview" with handles shown: a box with the count asks whether to go on
// (Y/N); true at once with handles hidden or no fold.
bool GoOnDespiteFolds();
// For an unattended render: a warning line on standard error when cells are folded.
void WarnOfFolds();
