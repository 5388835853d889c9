// Scrolling a list region by one line.
#pragma once

// step +18: the contents move down (a new line at the top); -18: up (a new line at the bottom).
// The uncovered strip is filled with `fill`.
void ScrollList(int x1, int y1, int x2, int y2, int step, int fill);
// The step in pixels: 18, 22 or 29 for the three screen widths.
int ScrollStepPixels();
