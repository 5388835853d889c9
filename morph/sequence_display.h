// What a frame run and the FLI conversion show in graphics mode, and the way back to graphics
// mode after a text-mode run. The screen toolkit fills in these entries at start-up; until then
// they draw nothing. Positions are the layout coordinates of the 640x480 screen.
#pragma once

struct SequenceDisplay {
    // The coprocessor warning box, (313 - w/2, 200)-(327 + w/2, 274), with the screen under it
    // saved; closing restores it (256 colours) or redraws the main screen (16 colours).
    void (*showCoprocessorWarning)() = [] {};
    void (*closeCoprocessorWarning)() = [] {};
    // The progress panel (150,140)-(489,264) and the empty bar (191,223)-(449,238).
    void (*showSequenceBox)() = [] {};
    // The frame caption at (158,148) and "Warping images" at (163,166).
    void (*showCaption)(const char* caption) = [](const char*) {};
    // Fills the bar from (192 + from, 224) to (192 + to, 237) in the pointer colour.
    void (*advanceBar)(int from, int to) = [](int, int) {};
    // "Warping images: %.1f Seconds" at (163,166).
    void (*showWarpTime)(double seconds) = [](double) {};
    // "Combining images" at (163,184) and the bar cleared to black.
    void (*showCombining)() = [] {};
    // Caption area cleared, bar cleared and framed, "Last frame: %.1f Seconds" at (163,242).
    void (*showFrameDone)(double seconds) = [](double) {};
    // A message box with one line of text (such as "Images must be 320x200 for FLI output!" in
    // (100,150)-(514,173) centred on x = 305 at y 154); the caller waits for a key, then closes.
    void (*showMessage)(const char* text) = [](const char*) {};
    void (*closeMessage)() = [] {};
    // The FLI conversion box (140,140)-(500,194), its text at (158,148), and clearing a part of
    // its interior.
    void (*showFliBox)() = [] {};
    void (*showFliText)(const char* text) = [](const char*) {};
    void (*clearFliBox)(int x1, int y1, int x2, int y2) = [](int, int, int, int) {};
    // A bar in that box, framed (190,170)-(450,187) like the run's, `done` of `total` filled.
    void (*showFliBar)(int done, int total) = [](int, int) {};
    // Back from text mode: the video mode of modeWord again and the mouse re-initialised.
    void (*restoreGraphicsMode)() = [] {};
    void (*redrawMainScreen)() = [] {};
};

extern SequenceDisplay sequenceDisplay;
