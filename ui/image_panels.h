// The two images in their panels or, zoomed, alone over both; a rectangle of the right panel.
#pragma once

#include <cstdint>
#include <string>

// What the right panel shows instead of the right picture while the morph view is on (unzoomed):
// a picture of the working size as a frame file holds it (blue, green, red; bottom row first),
// mapped for display as the pictures are, and a caption in its lower left corner.
struct RightPanelPicture {
    const uint8_t* bgr = nullptr;
    std::string caption;
};
extern RightPanelPicture rightPanelPicture;

// zoom: the zoomState (anything but Both draws the zoomed view).
void DrawLeftImage(int W, int H, int colorCount, int screenWidth, int zoom);
void DrawRightImage(int W, int H, int colorCount, int screenWidth, int zoom);
// Image columns x1..x2 and rows y1..y2, converted to panel pixels with the far ends excluded;
// only in the 256-colour modes.
void RedrawRightRegion(int W, int H, int colorCount, int screenWidth, int zoom, int x1, int y1,
                       int x2, int y2);

// 16-colour mode: grey level and error of a grey value (levels 0..7, errors 0..31).
int GreyLevel(int g);
int GreyError(int g);
// 16-colour mode: one panel row of levels to the planar screen; side 1 left, 2 right.
void PutPlanarRow(const uint8_t* levels, int r, int side, int zoom);
