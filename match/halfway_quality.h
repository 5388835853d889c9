// How well two pictures agree once each is warped to the halfway mesh: the mean structural
// similarity (SSIM) of the two warped greys, the figure automatic morphing is judged by. 1 is
// the same picture; it falls toward 0 as the pictures' features part.
#pragma once

#include "match/grey_picture.h"
#include "mesh/mesh_model.h"

// `picture`, whose features lie on `own`, moved so that they lie on `target` (a mesh of the
// same rows and columns): each cell cut along its top-left to bottom-right diagonal, as the
// morph cuts it, and each triangle mapped affinely; read between pixels. Where no triangle
// covers a pixel it stays 0.
GreyPicture WarpGrey(const GreyPicture& picture, const Mesh& own, const Mesh& target);

// The mean SSIM of two pictures of one size over 7 x 7 windows (plain means, the sample
// covariance, grey range 255, constants 0.01 and 0.03), over every pixel whose window lies
// inside the picture. 0 for pictures smaller than a window or of different sizes.
double MeanSsim(const GreyPicture& a, const GreyPicture& b);

// MeanSsim of `before` warped from mesh1 and `after` warped from mesh2 to the mesh halfway
// between them (mesh 1's rows and columns).
double HalfwaySsim(const GreyPicture& before, const GreyPicture& after, const Mesh& mesh1,
                   const Mesh& mesh2);
