// "Show Spline": the smooth form a spline morph gives the meshes, shown over the panels until a
// mouse button is pressed; the meshes, their overlays and the line history stay as they were.
#pragma once

// Complements (draws, or drawn again erases) the curves of the interior lines of the visible
// meshes; lines of only two points are drawn straight.
void DrawSplineCurves();
// The command: the curves, or with fullSplineDisplay the whole dense mesh, of both meshes (or
// of the zoomed image's mesh), until a button is pressed and released.
void ShowSpline();
