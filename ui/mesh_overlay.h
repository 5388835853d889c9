// The mesh overlays, drawn by complementing pixels so that drawing a mesh again erases it.
#pragma once

void DrawLeftMesh();
void DrawRightMesh();
// Complements the line from the pen to layout (x, y), which becomes the pen position; the start
// pixel is complemented first, so the joints of a polyline end up complemented once and its
// first pixel stays.
void XorMeshSegment(int x, int y);
// Complements the line between two layout points.
void XorLine(int x1, int y1, int x2, int y2);
