// The mesh overlays, drawn by complementing pixels so that drawing a mesh again erases it.
#pragma once

void DrawLeftMesh();
void DrawRightMesh();
// Complements the line from the pen to layout (x, y), which becomes the pen position; the start
// pixel is complemented first, so the joints of a polyline end up complemented once and its
// first pixel stays.
void XorMeshSegment(int x, int y);
// One segment exactly as a mesh overlay draws it, from (x1, y1) to (x2, y2): the same pixels, so
// drawing it over a shown mesh takes that segment away.
void XorMeshLine(int x1, int y1, int x2, int y2);
// The plain outline a panel's overlay ends with (side 1 left, 2 right).
void DrawPanelOutline(int side);
// Complements the line between two layout points.
void XorLine(int x1, int y1, int x2, int y2);
