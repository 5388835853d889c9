// Automatic meshes: M matches mesh 2 to mesh 1 by the optical flow between the pictures, F
// fills mesh 2 from the points placed by hand, and /AUTO N starts with an N x N mesh matched.
// Each change is one undoable step; a refusal changes nothing and says why.
#pragma once

#include <string>
#include <vector>

constexpr int kMinAutoLines = 2;
constexpr int kMaxAutoLines = 50;

struct AutoMeshOutcome {
    bool changed = false;
    bool disagree = false;           // refused: the pictures do not show one subject
    std::vector<std::string> lines;  // what to tell the user, a sentence or two a line
    double ssimBefore = 0;           // the halfway SSIM with mesh 2 as it was
    double ssimAfter = 0;            // and as it is now (when changed)
};

// Mesh 2 matched to mesh 1 in the working pictures, recorded as one undoable step. The
// points of mesh 2 then count as placed by none.
AutoMeshOutcome MatchMesh2();
// Mesh 2 filled from its placed points, recorded as one undoable step; the anchors stay placed.
AutoMeshOutcome FillMesh2();
// Both meshes an n x n mesh of equally spaced lines over the working size, no lines in the
// history, no point placed.
void MakeEvenMeshes(int n);

// M and F on the main screen: the command, the panels redrawn, and its outcome in a box.
void MatchCommand();
void FillCommand();
// /AUTO at start-up, once the main screen is up (after a /M file): the even mesh unless a file
// gave the meshes, then the match as M makes it.
void StartWithAutoMesh();
// /AUTO under /K: the same meshes and match, the outcome on the terminal; a refusal ends the run
// with exit code kExitNoAutoMesh.
void AutoMeshAtOnce(bool meshFromFile);
// The line a /K run ends with after an /AUTO match: the halfway SSIM before and after.
void ReportAutoMeshQuality();
