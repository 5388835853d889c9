// Inserting mesh lines into both meshes, and taking the newest one back.
#pragma once

// A vertical line at image x = a; reference row top (side 1) or bottom (side 2). False when the
// line is refused: no place strictly between two lines, or the meshes would pass 2500 points.
bool InsertColumn(int a, int side);
// A horizontal line at image y = a; reference column left (side 1) or right (side 2).
bool InsertRow(int a, int side);
// Removes the newest history entry's line from both meshes. An entry that no longer fits the
// meshes (they were loaded from a file since) is dropped without touching them.
void RemoveLastLine();
