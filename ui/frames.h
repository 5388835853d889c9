// Raised frames and drop shadows.
#pragma once

void DrawFrame(int x1, int y1, int x2, int y2);
// The same frame sunken: dark on top and left, light on the bottom and right.
void DrawSunkenFrame(int x1, int y1, int x2, int y2);
// An alternating-pixel black shadow 5 units right of and below the rectangle.
void DrawShadow(int x1, int y1, int x2, int y2);
// A face-coloured box with a raised frame over its shadow.
void DrawShadowedBox(int x1, int y1, int x2, int y2);
// A filled rectangle in layout units and one colour, solid.
void FillArea(int x1, int y1, int x2, int y2, int colour);
