// Dragging a mesh point with the left button, in the panels or the zoomed view.
#pragma once

// Offered every left or right press: finds the point under the pointer and, while the left
// button is held, moves it within its neighbours; re-warps around it in warp mode.
void DragPoint();
// Moves the selected point (the last one pressed) by dx, dy working-size pixels under the clamps
// a drag obeys, shown as a drag shows it; false when it did not move.
bool NudgeSelectedPoint(int dx, int dy);
