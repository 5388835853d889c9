// The preview screen in the 320x200 256-colour mode: the picture well, the five play buttons,
// the LOOP and PING toggles, the speed box and the frame counter. Coordinates are screen
// pixels (the window is (0,0)-(320,200)).
#pragma once

#include <cstdint>

struct PreviewState {
    int16_t previewSpeed = 2;  // delay step 0..99: a shown frame waits (speed + 1) / 32 seconds
    int16_t previewLoop = 1;
    int16_t previewPing = 1;
    int16_t previewFrame = 1;  // the frame on screen, 1..frames
    int16_t frames = 0;        // endFrame - startFrame + 1
    int16_t stored = 0;        // frames stored so far
    int speedLabelWidth = 0;   // w of "SPEED +/-", for the value box
};

extern PreviewState preview;

// Face 39, dark 30 and light 63 while the preview is shown.
constexpr uint8_t kPreviewFace = 39;
constexpr uint8_t kPreviewDark = 30;
constexpr uint8_t kPreviewLight = 63;

enum PreviewToggle { ToggleLoop = 0, TogglePing = 1 };

struct PixelRect {
    int x1, y1, x2, y2;
};
// Step back, to first, play, to last, step forward: (26 j, 179)-(26 j + 25, 200).
PixelRect PlayButtonRect(int j);
PixelRect ToggleRect(PreviewToggle which);

// Grey ramp 0..63, black above, and 15 white for the mouse driver's cursor.
void LoadPreviewPalette();
// Sets mode 19 and the window and draws the whole screen; false when the mode cannot be set.
bool DrawPreviewScreen();
void DrawToggle(PreviewToggle which);
// Clears the speed value box and writes previewSpeed.
void ShowSpeedValue();
// "Frame %d of %d" at (77,155) over a cleared line.
void DrawFrameCounter();
// The counter line cleared, as playback starts.
void ClearFrameCounter();
