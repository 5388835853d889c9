// Mesh 2 follows mesh 1's features: dense optical flow from the before to the after picture,
// read around each point of mesh 1, then put under the mesh's rules. The flow is trusted only
// where the picture has texture to follow and the flow agrees with the flow back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "match/grey_picture.h"
#include "match/optical_flow.h"
#include "match/thin_plate_spline.h"
#include "mesh/mesh_model.h"

// A pixel's flow agrees when following it there and the backward flow back lands within this
// many pixels of where it started.
constexpr double kFlowAgreementPixels = 1.0;
// A pixel has texture when the smaller eigenvalue of its gradients' structure tensor (the mean
// over 5 x 5 pixels, in grey levels squared per pixel squared, both taken at steps of a 480th of
// the smaller side) reaches this: flat walls, sky and black backdrops agree with any flow and say
// nothing about where they went.
constexpr double kTextureFloor = 0.25;
// Below this share of textured pixels whose flows agree (in percent) the pictures are not taken
// to show one subject, and the match changes nothing. Known warps of photos reach 95 to 99, a
// real stereo pair 80, a face and a cat 2.
constexpr double kMatchAgreementPercent = 50.0;

struct FlowMatch {
    bool matched = false;   // false: nothing to change; `reason` says why
    bool disagree = false;  // not matched because the pictures' flows do not agree
    std::string reason;
    double agreementPercent = 0;  // the share of textured pixels whose two flows agree
    Mesh mesh2;                   // the matched mesh 2, when matched
    int heldPoints = 0;           // points held short of their match to keep cells unfolded
    int guessedPoints = 0;        // points with no trusted flow near, moved with their neighbours
};

// Which pixels' flow is trusted (1) or not (0): the pixel has texture, and its forward flow,
// followed and then taken back by the backward flow, returns within kFlowAgreementPixels. A flow
// that leaves the picture is not trusted.
struct FlowTrust {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> trusted;  // row by row
    double texturedPercent = 0;    // the share of the picture with texture
    double agreementPercent = 0;   // the share of textured pixels whose flows agree
};
// `texture` may be empty: every pixel counts as textured.
FlowTrust TrustOf(const FlowField& forward, const FlowField& backward,
                  const std::vector<uint8_t>& texture);
// 1 where the picture has texture (kTextureFloor), row by row.
std::vector<uint8_t> TextureOf(const GreyPicture& picture);

// The flow at mesh position (x, y): the median of each component over the trusted pixels within
// `radius` of it (held inside the picture), refined by a robust plane through them (the trusted
// pixels may lie to one side, and the flow changes across the window). False when fewer than a
// tenth of the window's pixels, or fewer than 9, are trusted.
bool FlowAround(const FlowField& flow, const FlowTrust& trust, int x, int y, int radius,
                PlanePoint& d);
// The window FlowAround starts with at a working size: about a hundredth of the smaller side.
int FlowRadius(int width, int height);

// Matches mesh 2 to mesh 1 through the flows between the pictures (before to after and back),
// trusting them where `before` has texture. Mesh 2's corners and border coordinates stay; a mesh
// 2 that folds is replaced by mesh 1's layout first.
FlowMatch MatchByFlow(const GreyPicture& before, const FlowField& forward,
                      const FlowField& backward, const Mesh& mesh1, const Mesh& mesh2);
// The same from the pictures, the flows computed by the module.
FlowMatch MatchPictures(const GreyPicture& before, const GreyPicture& after, const Mesh& mesh1,
                        const Mesh& mesh2);
