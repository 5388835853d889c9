// Warp-only mode's right panel: the first image warped from mesh1 to mesh2 in RightIndex, so
// every edit shows its effect at once (256-colour modes only), and the switch between morphing
// and warp-only mode.
#pragma once

// Rebuilds all of RightIndex (a plain copy of LeftIndex with warpEffects off); nothing unless a
// 256-colour mode and warp mode are on. The caller redraws the right panel.
void WarpDisplayImage();
// The "Warp"/"Morph" button: flips warpMode and prepares and redraws the right panel.
void ToggleWarpMode();
// After point (r, c) of mesh2 moved: re-warps the up to four cells around it and redraws the
// part of the right panel they cover (not in the left-only zoom).
void RewarpAroundPoint(int r, int c);
