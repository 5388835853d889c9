// The way back to the 80x25 text mode, which every end of a run takes before its last words.
#pragma once

// Back to the 80x25 text mode (the window is hidden); nothing when text mode is already shown.
void ReturnToTextMode();
