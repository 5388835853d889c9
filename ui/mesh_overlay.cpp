/*
 * Draws the meshes over the panels or the zoomed view by complementing pixels. DrawMesh turns
 * stored image coordinates into layout units and passes each row and column to XorMeshSegment,
 * which carries on from the library's pen position, so a polyline has to begin with GfxMoveTo. The
 * 256-colour modes draw their lines through the SVGA kit in screen pixels, the 16-colour mode
 * through the graphics library in layout units.
 */
#include "ui/mesh_overlay.h"

#include "base/settings.h"
#include "image/panel_scale.h"
#include "mesh/mesh_model.h"
#include "platform/graphics_library.h"
#include "platform/svga_kit.h"
#include "ui/edit_marks.h"
#include "ui/palette.h"
#include "ui/video_modes.h"

namespace {

// Cuts the fraction off: with a factor of 1.6, layout 11 gives 17.6 and lands on pixel 17.
int ToPixel(double v) {
    return static_cast<int>(LayoutFactor() * static_cast<float>(v));
}

void DrawMesh(const Mesh& mesh, int originX, bool zoomed, int outlineX1, int side) {
    float W = static_cast<float>(settings.workWidth), H = static_cast<float>(settings.workHeight);
    // A panel is 300 units square and the zoomed view 620 by 420. At a working width of 600 the
    // panel divisor is 2, so image x 150 is drawn at originX + 75.
    float sx = zoomed ? W * (1.0f / 620.0f) : W / 300.0f;
    float sy = zoomed ? H * (1.0f / 420.0f) : H / 300.0f;
    auto lx = [&](const MeshPoint& p) {
        return originX + static_cast<int>(static_cast<float>(p.x) / sx);
    };
    auto ly = [&](const MeshPoint& p) {
        return 10 + static_cast<int>(static_cast<float>(p.y) / sy);
    };
    const int rows = mesh.rows, cols = mesh.cols;
    for (int i = 0; i < rows; ++i) {
        // Points lie row by row: with 5 columns, row 2, column 3 is points[13].
        platform::GfxMoveTo(originX, ly(mesh.points[i * cols]));
        for (int j = 0; j < cols; ++j)
            XorMeshSegment(lx(mesh.points[i * cols + j]), ly(mesh.points[i * cols + j]));
    }
    for (int j = 0; j < cols; ++j) {
        platform::GfxMoveTo(lx(mesh.points[j]), 10);
        for (int i = 0; i < rows; ++i)
            XorMeshSegment(lx(mesh.points[i * cols + j]), ly(mesh.points[i * cols + j]));
    }
    platform::GfxSetWriteMode(platform::WriteMode::Plain);
    if (!zoomed) DrawPanelOutline(outlineX1 == 10 ? 1 : 2);
    // The marks come after the plain outline, which would overwrite any mark pixels it crosses.
    XorEditMarks(side);
    SetPanelScaleForPanels();
}

}  // namespace

void DrawLeftMesh() {
    bool zoomed = settings.zoomState == LeftOnly;
    DrawMesh(meshSet.mesh1, 10, zoomed, 10, 1);
}

void DrawRightMesh() {
    bool zoomed = settings.zoomState == RightOnly;
    // Zoomed, either mesh starts at x 10, because the view then takes the place of both panels.
    DrawMesh(meshSet.mesh2, zoomed ? 10 : 330, zoomed, 330, 2);
}

void DrawPanelOutline(int side) {
    int x1 = side == 1 ? 10 : 330;
    platform::GfxSetWriteMode(platform::WriteMode::Plain);
    platform::GfxSetColor(uiColors.pointer);
    platform::GfxRectangle(false, x1, 10, x1 + 299, 309);
}

void XorMeshLine(int x1, int y1, int x2, int y2) {
    platform::GfxMoveTo(x1, y1);
    XorMeshSegment(x2, y2);
}

void XorMeshSegment(int x, int y) {
    platform::WindowPoint from = platform::GfxCurrentPosition();
    if (settings.mode256) {
        // The kit is given its end points directly, so the pen is moved by hand for the next
        // segment; the old position had to be read first.
        platform::GfxMoveTo(x, y);
        int x1 = ToPixel(from.x), y1 = ToPixel(from.y);
        int c = platform::GfxGetPixel(x1, y1);
        if (c >= 0) {
            // 255 - c equals c XOR 255: colour 3 becomes 252 here, and the line below turns it
            // back to 3.
            platform::GfxSetColor(255 - c);
            platform::GfxSetPixel(x1, y1);
        }
        platform::SvgaDrawLine(platform::KitDrawMode::Xor, 255, x1, y1, ToPixel(x), ToPixel(y));
        return;
    }
    int x1 = static_cast<int>(from.x), y1 = static_cast<int>(from.y);
    int c = platform::GfxGetPixel(x1, y1);
    if (c >= 0) {
        platform::GfxSetColor(15 - c);
        platform::GfxSetPixel(x1, y1);
    }
    platform::GfxSetWriteMode(platform::WriteMode::Xor);
    platform::GfxSetColor(15);
    platform::GfxLineTo(x, y);
    platform::GfxSetWriteMode(platform::WriteMode::Plain);
}

// Unlike XorMeshSegment, this leaves out the extra complement of the start pixel, so both ends of
// the line change.
void XorLine(int x1, int y1, int x2, int y2) {
    if (settings.mode256) {
        platform::SvgaDrawLine(platform::KitDrawMode::Xor, 255, ToPixel(x1), ToPixel(y1),
                               ToPixel(x2), ToPixel(y2));
        return;
    }
    platform::GfxSetWriteMode(platform::WriteMode::Xor);
    platform::GfxSetColor(15);
    platform::GfxMoveTo(x1, y1);
    platform::GfxLineTo(x2, y2);
    platform::GfxSetWriteMode(platform::WriteMode::Plain);
}
