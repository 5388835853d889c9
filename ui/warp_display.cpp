/*
 * Keeps the right panel's index image equal to the first image warped by the current meshes while
 * warp-only mode is on. WarpDisplayImage rebuilds it cell by cell, RewarpAroundPoint redoes only
 * the cells touching one moved point, and ToggleWarpMode enters and leaves the mode. With
 * warpEffects off, the left index image is copied unchanged instead. The first two check
 * WarpDisplayActive before they touch the index image, so warpMode has to be set before either is
 * called.
 */
#include "ui/warp_display.h"

#include <algorithm>
#include <cstdint>

#include "base/out_of_memory.h"
#include "base/settings.h"
#include "image/colour_reduction.h"
#include "image/image_store.h"
#include "mesh/mesh_model.h"
#include "morph/mesh_warp.h"
#include "platform/dos_heap.h"
#include "platform/graphics_library.h"
#include "ui/buttons.h"
#include "ui/fonts.h"
#include "ui/frames.h"
#include "ui/image_panels.h"
#include "ui/main_screen.h"
#include "ui/mesh_overlay.h"
#include "ui/palette.h"
#include "ui/pointer.h"

namespace {

bool WarpDisplayActive() {
    return settings.colorCount == 256 && settings.warpMode != 0;
}

void ShowWarpingBox() {
    FillArea(450, 441, 620, 463, uiColors.face);
    // Complemented over the face, the frame looks sunken.
    platform::GfxSetWriteMode(platform::WriteMode::Xor);
    DrawFrame(450, 441, 620, 463);
    platform::GfxSetWriteMode(platform::WriteMode::Plain);
    DrawText(460, 443, "Warping image...");
}

// Covers the same rectangle as ShowWarpingBox, so the text and the frame go together.
void HideWarpingBox() {
    FillArea(450, 441, 620, 463, uiColors.face);
}

// Copies index image 1, the left one, over index image 2, the right one, a row at a time.
void CopyLeftIndexToRight() {
    const int w = settings.workWidth;
    // An empty width still asks for one byte, so that a null result can only mean a failed
    // allocation.
    auto* row = static_cast<uint8_t*>(platform::FarAlloc(static_cast<size_t>(w > 0 ? w : 1)));
    if (row == nullptr) OutOfMemory();
    for (int y = 0; y < settings.workHeight; ++y) {
        ReadIndexRow(row, y, 1);
        WriteIndexRow(row, y, 2);
    }
    platform::FarFree(row);
}

void DrawBox(int y2, const char* first) {
    FillArea(150, 140, 489, y2, uiColors.face);
    DrawFrame(150, 140, 490, y2);
    DrawText(160, 150, first);
}

}  // namespace

void WarpDisplayImage() {
    if (!WarpDisplayActive()) return;
    if (settings.warpEffects == 0) {
        CopyLeftIndexToRight();
        return;
    }
    HidePointer();
    ShowWarpingBox();
    const Mesh& m1 = meshSet.mesh1;
    // Cells lie between points, so there is one fewer each way: 5 x 5 points make 16 cells. The
    // pointer stays hidden afterwards, and the caller has to show it again.
    for (int i = 0; i < m1.rows - 1; ++i)
        for (int j = 0; j < m1.cols - 1; ++j) WarpCell(meshSet.mesh2, m1, i, j, WriteIndexSpan);
    HideWarpingBox();
}

// A point is a corner of the cells above and below it and to its left and right, so j and k each
// take two values. The right index image is updated even in the left-only zoom; only the redraw is
// left out there.
void RewarpAroundPoint(int r, int c) {
    if (!WarpDisplayActive() || settings.warpEffects == 0) return;
    // The caller may have hidden the pointer already, so it is shown at the end only if it was
    // visible here.
    const bool wasShown = pointer.shown == 1;
    HidePointer();
    ShowWarpingBox();
    // An inside-out box, which the first corner replaces entirely. If no cell is visited, x2 stays
    // at -1 and nothing is redrawn.
    int16_t x1 = 10000, y1 = 10000, x2 = -1, y2 = -1;
    const Mesh& m1 = meshSet.mesh1;
    const Mesh& m2 = meshSet.mesh2;
    const int cols = m1.cols;
    for (int j = r - 1; j <= r; ++j) {
        for (int k = c - 1; k <= c; ++k) {
            // Points on the border have fewer cells. For r = 0 and c = 3 the row j = -1 is
            // skipped, leaving cells (0, 2) and (0, 3).
            if (j < 0 || j > m1.rows - 2 || k < 0 || k > cols - 2) continue;
            const int corners[4] = {j * cols + k, j * cols + k + 1, (j + 1) * cols + k,
                                    (j + 1) * cols + k + 1};
            for (int n : corners) {
                // Corners come from mesh2 because the warped pixels land there.
                const MeshPoint& p = m2.points[n];
                x1 = std::min(x1, p.x);
                y1 = std::min(y1, p.y);
                x2 = std::max(x2, p.x);
                y2 = std::max(y2, p.y);
            }
            WarpCell(m2, m1, j, k, WriteIndexSpan);
        }
    }
    HideWarpingBox();
    if (settings.zoomState != LeftOnly && x2 >= 0) {
        // The overlay is complemented, so this first call takes it off and the one after the
        // redraw puts it back. The lines on the screen must therefore already match mesh2 as it is
        // now.
        DrawRightMesh();
        // The cells' pixels reach image column x2 and row y2, and the region leaves out its far
        // ends: one past them, so every panel pixel that shows a changed image pixel is redrawn.
        RedrawRightRegion(settings.workWidth, settings.workHeight, settings.colorCount,
                          settings.screenWidth, settings.zoomState, x1, y1, x2 + 1, y2 + 1);
        DrawRightMesh();
    }
    if (wasShown) ShowPointer();
}

void ToggleWarpMode() {
    if (settings.warpMode != 0) {
        HidePointer();
        // The 16-colour store has no display copies: its index rows would land in the scratch
        // area, or past the last page. Its right panel follows warpMode alone.
        if (settings.colorCount != 256) {
            settings.warpMode = 0;
            FillButtonGroups();
            DrawMainScreen();
            return;
        }
        // Without colour display no histogram is needed, and the box holds one line instead of
        // two.
        if (settings.colorDisplay == 0) {
            DrawBox(180, "Mapping colors...");
        } else {
            DrawBox(200, "Making histogram...");
            // The tables have to be built before MapDisplayCopies uses them.
            BuildColourTables();
            DrawText(160, 168, "Mapping colors...");
        }
        // The right index image still holds the warped first image, so the display copies are made
        // anew before the main screen is drawn.
        MapDisplayCopies();
        settings.warpMode = 0;
        FillButtonGroups();
        DrawMainScreen();
        return;
    }
    // Set before WarpDisplayImage is called, which returns at once while warpMode is 0.
    settings.warpMode = 1;
    FillButtonGroups();
    if (settings.colorCount != 256) {
        DrawMainScreen();
        return;
    }
    if (settings.warpEffects == 0) {
        CopyLeftIndexToRight();
        DrawMainScreen();
        return;
    }
    WarpDisplayImage();
    const int W = settings.workWidth, H = settings.workHeight;
    // Taken off before the new image is drawn and put back after it, as in RewarpAroundPoint.
    DrawRightMesh();
    DrawRightImage(W, H, settings.colorCount, settings.screenWidth, settings.zoomState);
    DrawRightMesh();
    // This path does not go through DrawMainScreen, so the buttons are drawn here, and the pointer
    // that WarpDisplayImage hid is shown again.
    DrawButtonGroup(mainButtons);
    ShowPointer();
}
