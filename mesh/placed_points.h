// The placed-point flags of mesh2 (meshSet.placed), kept at their points while lines come and go.
#pragma once

// Marks point (r, c) of mesh2 as placed by hand.
void MarkPlaced(int r, int c);
bool IsPlaced(int r, int c);
// No point is placed: after New, Load and an automatic fill.
void ClearPlacedPoints();
// Line s of the given kind (1 a column, 0 a row) was opened in meshes that had `rows` x `cols`
// points before: the flags move with their points, the new line's points are not placed.
void OpenPlacedLine(int kind, int s, int rows, int cols);
// Line k was taken out of meshes that had `rows` x `cols` points before.
void ClosePlacedLine(int kind, int k, int rows, int cols);
