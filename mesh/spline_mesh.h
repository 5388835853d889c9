// Spline meshes: every row and column of a coarse mesh becomes a smooth curve through its
// points (Akima's local cubic, unit spacing), sampled P times per segment, and the cells between
// are filled by line intersections.
#pragma once

#include "mesh/mesh_model.h"

constexpr int kSplineLinePoints = 100;   // points of one line in
constexpr int kSplineLineSamples = 500;  // samples of one curve out

// Samples (n - 1) p + 1 points of the curve through the n points (xs, ys) into (outX, outY);
// returns the number of samples. n is 1 .. kSplineLinePoints, p at least 1, and the output
// arrays hold (n - 1) p + 1 values. The sample at k = 0 of every segment is the point itself.
int AkimaCurve(const double* xs, const double* ys, int n, int p, double* outX, double* outY);

// The largest precision up to `wanted` for which the dense mesh of a rows x cols mesh fits a
// Mesh and every line its curve arrays (at least 1, which leaves the mesh as it is).
int SplinePrecisionThatFits(int rows, int cols, int wanted);

// Replaces the mesh by its dense spline mesh with splinePrecision, lowered to what fits (see
// SplinePrecisionThatFits). A mesh with exactly 2 rows or 2 columns is left unchanged. Returns
// the precision used.
int DensifyMesh(Mesh& mesh);
