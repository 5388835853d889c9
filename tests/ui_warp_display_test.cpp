// Warp-only mode's right panel: the whole rebuild, the re-warp around a dragged point with its
// partial redraw, the switch between the modes, and the modes in which nothing is warped.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "image/colour_reduction.h"
#include "morph/mesh_warp.h"
#include "platform/png_file.h"
#include "process_runner.h"
#include "tests/ui_screen_fixture.h"
#include "ui/image_panels.h"
#include "ui/mesh_overlay.h"
#include "ui/palette.h"
#include "ui/warp_display.h"

using namespace screen_test;

namespace {

int W() {
    return settings.workWidth;
}
int H() {
    return settings.workHeight;
}

// Reads display copy k, 1 for the left image and 2 for the right, into W() * H() bytes. Pixel (x,
// y) lies at y * W() + x, the layout the other helpers expect.
std::vector<uint8_t> ReadIndexImage(int k) {
    std::vector<uint8_t> image(static_cast<size_t>(W()) * H());
    for (int y = 0; y < H(); ++y) ReadIndexRow(image.data() + static_cast<size_t>(y) * W(), y, k);
    return image;
}

void WriteIndexImage(const std::vector<uint8_t>& image, int k) {
    for (int y = 0; y < H(); ++y) WriteIndexRow(image.data() + static_cast<size_t>(y) * W(), y, k);
}

// A left display copy whose every byte tells where it came from (below 128: image indices).
void EncodeLeftIndex() {
    // A step to the right adds 3 and a step down adds 7, modulo 127, so sampling a direct
    // neighbour by mistake changes the byte: (10, 5) holds 65 and (11, 5) holds 68.
    std::vector<uint8_t> image(static_cast<size_t>(W()) * H());
    for (int y = 0; y < H(); ++y)
        for (int x = 0; x < W(); ++x)
            image[static_cast<size_t>(y) * W() + x] = static_cast<uint8_t>((3 * x + 7 * y) % 127);
    WriteIndexImage(image, 1);
}

// The nearest sampling of the display warp, written out from its rule: 16.16 fixed point,
// u = (x DU + RU) >> 16 with the slope and the row term each rounded once, positions clamped.
struct Reference {
    // Span is handed to WarpCell and receives only the edges, the row and the map, so the two
    // images reach it through these pointers. ReferenceWarp must set them first, and the vectors
    // must outlive its loop.
    static inline const std::vector<uint8_t>* source = nullptr;
    static inline std::vector<uint8_t>* target = nullptr;
    static void Span(int16_t xl, int16_t xr, int16_t y, const AffineMap& m) {
        if (y < 0 || y >= H()) return;
        int a = std::max<int>(xl, 0), b = std::min<int>(xr, W());
        // The map leads from a target pixel back to its source. With ux = 0.5 and a row term of
        // 10.25, du is 32768 and ru 671744; x = 3 gives 770048, and the shift leaves column 11.
        const long long ru = std::llround((double(m.uy) * y + m.uc) * 65536);
        const long long rv = std::llround((double(m.vy) * y + m.vc) * 65536);
        const long long du = std::llround(double(m.ux) * 65536),
                        dv = std::llround(double(m.vx) * 65536);
        for (int x = a; x < b; ++x) {
            // The shift rounds down below zero as well, so a position just left of the image
            // becomes -1 and is clamped to column 0. Without the clamp the read would leave the
            // source image.
            int u = static_cast<int>(std::clamp<long long>((x * du + ru) >> 16, 0, W() - 1));
            int v = static_cast<int>(std::clamp<long long>((x * dv + rv) >> 16, 0, H() - 1));
            (*target)[static_cast<size_t>(y) * W() + x] =
                (*source)[static_cast<size_t>(v) * W() + u];
        }
    }
};

// A mesh cell named by its top-left point: its corners are the points in rows i and i + 1, columns
// j and j + 1.
struct Cell {
    int i, j;
};

void ReferenceWarp(std::vector<uint8_t>& target, const std::vector<uint8_t>& left,
                   const std::vector<Cell>& cells) {
    // Only pixels inside the given cells are written, and the rest of the target keeps its bytes.
    // Neighbouring cells can both write a pixel on their common edge, and the later one wins, so
    // the order of the list is part of the result.
    Reference::source = &left;
    Reference::target = &target;
    for (const Cell& c : cells) WarpCell(meshSet.mesh2, meshSet.mesh1, c.i, c.j, Reference::Span);
}

// Lists the cells row by row. A mesh of 4 by 5 points has 3 * 4 = 12 of them, since the last row
// and column of points start no cell.
std::vector<Cell> AllCells() {
    std::vector<Cell> cells;
    for (int i = 0; i < meshSet.mesh1.rows - 1; ++i)
        for (int j = 0; j < meshSet.mesh1.cols - 1; ++j) cells.push_back({i, j});
    return cells;
}

// The right panel (or the zoomed view) as it should show an index image: panel pixel (i, r) is
// image pixel (trunc(sx i), trunc(sy r)).
struct PanelGeometry {
    int x0, y0, columns, rows;
    float sx, sy;
};

// Scales the 640-wide layout and cuts off fractions. At width 800 with both panels shown, f is
// 1.25, the panel starts at (412, 12) and has 375 by 375 pixels; zoomed, it starts at (12, 12)
// with 775 by 525.
PanelGeometry RightPanel() {
    float f = static_cast<float>(settings.screenWidth) / 640.0f;
    bool zoomed = settings.zoomState != Both;
    PanelGeometry g{};
    g.x0 = static_cast<int>((zoomed ? 10.0f : 330.0f) * f);
    g.y0 = static_cast<int>(10.0f * f);
    g.columns = static_cast<int>((zoomed ? 620.0f : 300.0f) * f);
    g.rows = static_cast<int>((zoomed ? 420.0f : 300.0f) * f);
    g.sx = static_cast<float>(W()) / (zoomed ? 620.0f * f : 300.0f * f);
    g.sy = static_cast<float>(H()) / (zoomed ? 420.0f * f : 300.0f * f);
    return g;
}

// The unzoomed panel's outline is drawn plainly with its mesh and stays when the mesh is erased.
bool OnRightOutline(int x, int y) {
    // A zoomed view has no such outline, so no pixel is excused there. At width 800 the outline
    // runs from 412 to 786 across and 12 to 386 down, which are the panel's own outermost pixels.
    if (settings.zoomState != Both) return false;
    int x1 = LayoutToPixel(330), x2 = LayoutToPixel(629), y1 = LayoutToPixel(10),
        y2 = LayoutToPixel(309);
    return ((x == x1 || x == x2) && y >= y1 && y <= y2) ||
           ((y == y1 || y == y2) && x >= x1 && x <= x2);
}

uint8_t Screen(const std::vector<uint8_t>& screen, int x, int y) {
    return screen[static_cast<size_t>(y) * platform::videoAdapter.width + x];
}

// Every pixel of the right panel against the image, with the overlay erased.
void ExpectPanelShows(const std::vector<uint8_t>& image, const std::string& name) {
    // Drawing the mesh a second time erases it, so the first call takes the overlay off and the
    // second puts it back. The overlay must be on the screen when this helper is called, or the
    // comparison would see its lines.
    DrawRightMesh();
    std::vector<uint8_t> screen = ScreenIndexes();
    DrawRightMesh();
    PanelGeometry g = RightPanel();
    int bad = 0;
    for (int r = 0; r < g.rows && bad < 5; ++r)
        for (int i = 0; i < g.columns && bad < 5; ++i) {
            int ix = static_cast<int>(g.sx * static_cast<float>(i)),
                iy = static_cast<int>(g.sy * static_cast<float>(r));
            uint8_t want = image[static_cast<size_t>(iy) * W() + ix];
            uint8_t got = Screen(screen, g.x0 + i, g.y0 + r);
            if (got != want && !OnRightOutline(g.x0 + i, g.y0 + r)) {
                ++bad;
                ADD_FAILURE() << name << ": panel pixel (" << i << ", " << r << ") is " << int(got)
                              << ", image (" << ix << ", " << iy << ") is " << int(want);
            }
        }
}

// Face colour all over the message box area means that the box shown during the work has been
// cleared again. One failure is reported, then the check stops.
void ExpectFaceBox(const std::vector<uint8_t>& screen, const std::string& name) {
    int x1 = LayoutToPixel(450), y1 = LayoutToPixel(441), x2 = LayoutToPixel(620),
        y2 = LayoutToPixel(463);
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (Screen(screen, x, y) != uiColors.face) {
                ADD_FAILURE() << name << ": the message box area at (" << x << ", " << y
                              << ") is not face";
                return;
            }
}

// Leaves the program in warp mode with a traceable left image, but neither warps nor draws; the
// tests do that. The buttons are filled last because their labels depend on warpMode.
void SetUpWarpMode(const char* word) {
    SetUpScreen(word);
    EncodeLeftIndex();
    settings.warpMode = 1;
    settings.warpEffects = 1;
    FillButtonGroups();
}

// Distance from (x, y) to the segment between two mesh points.
double SegmentDistance(double x, double y, const MeshPoint& a, const MeshPoint& b) {
    double dx = b.x - a.x, dy = b.y - a.y;
    // t is the foot of the perpendicular along the segment, held between its ends. From (0, 0) to
    // (10, 0), the point (5, 3) is 3 away; (13, 4) has t = 1.3, held at 1, and is 5 away. A
    // segment of zero length counts as a point, which avoids dividing by zero.
    double t = dx == 0 && dy == 0
                   ? 0
                   : std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(x - (a.x + t * dx), y - (a.y + t * dy));
}

// Looks from each point to its right and lower neighbour only, which visits every edge of the
// second mesh once.
double EdgeDistance(int x, int y) {
    const Mesh& m = meshSet.mesh2;
    double best = 1e9;
    for (int r = 0; r < m.rows; ++r)
        for (int c = 0; c < m.cols; ++c) {
            const MeshPoint& p = m.points[r * m.cols + c];
            if (c + 1 < m.cols)
                best = std::min(best, SegmentDistance(x, y, p, m.points[r * m.cols + c + 1]));
            if (r + 1 < m.rows)
                best = std::min(best, SegmentDistance(x, y, p, m.points[(r + 1) * m.cols + c]));
        }
    return best;
}

}  // namespace

TEST(WarpDisplay, RebuildShowsTheWarpedFirstImage) {
    for (const char* word : {"/1024", "/800", "/640"}) {
        SetUpWarpMode(word);
        std::vector<uint8_t> left = ReadIndexImage(1);
        // The reference starts from the current right copy, so a pixel that no cell covers is
        // expected to keep its old value. It has to be taken before WarpDisplayImage changes that
        // copy.
        std::vector<uint8_t> expected = ReadIndexImage(2);
        ReferenceWarp(expected, left, AllCells());
        WarpDisplayImage();
        EXPECT_EQ(ReadIndexImage(2), expected) << word;
        EXPECT_EQ(ReadIndexImage(1), left) << word << ": the source is not touched";
        EXPECT_TRUE(expected != left)
            << word << ": the meshes differ, so the warp must move pixels";

        // The switch from morphing draws it: the right panel shows the warped image.
        settings.warpMode = 0;
        // Refilled so that the label fits morph mode before the switch. The button names the mode
        // a click leads to, so it reads "Morph" once warp mode is on.
        FillButtonGroups();
        DrawMainScreen();
        ToggleWarpMode();
        EXPECT_EQ(settings.warpMode, 1) << word;
        EXPECT_STREQ(mainButtons.label[11], "Morph") << word;
        EXPECT_EQ(ReadIndexImage(2), expected) << word;
        ExpectPanelShows(expected, std::string(word) + " after the switch");
        ExpectFaceBox(ScreenIndexes(), word);
        EXPECT_EQ(pointer.shown, 1) << word;
        if (std::string(word) == "/1024") {
            ASSERT_TRUE(platform::WriteScreenshot(ScratchPath("warp_display_1024.png").c_str()));
        }
    }
}

TEST(WarpDisplay, IdenticalMeshesShowTheFirstImageUnchanged) {
    SetUpWarpMode("/800");
    // With equal meshes each cell maps a pixel to itself, so the whole copy must agree byte for
    // byte, shared cell edges and image borders included.
    CopyMesh(meshSet.mesh2, meshSet.mesh1);
    WarpDisplayImage();
    EXPECT_EQ(ReadIndexImage(2), ReadIndexImage(1));
}

TEST(WarpDisplay, BackToMorphingRestoresTheRightImage) {
    for (int colour : {0, 1}) {
        SetUpScreen("/640", colour);
        if (colour) BuildColourTables();
        MapDisplayCopies();
        std::vector<uint8_t> right = ReadIndexImage(2);
        settings.warpMode = 1;
        FillButtonGroups();
        WarpDisplayImage();
        // If the warp had changed nothing, the restored image below would prove nothing.
        ASSERT_TRUE(ReadIndexImage(2) != right) << colour;
        DrawMainScreen();
        ToggleWarpMode();
        EXPECT_EQ(settings.warpMode, 0) << colour;
        EXPECT_STREQ(mainButtons.label[11], "Warp") << colour;
        EXPECT_EQ(ReadIndexImage(2), right) << "colour " << colour;
        ExpectPanelShows(right, "morph again, colour " + std::to_string(colour));
        // The mapping's box was drawn over by the main screen.
        std::vector<uint8_t> screen = ScreenIndexes();
        // A full redraw that changes no pixel shows that the switch had already left the screen
        // complete.
        DrawMainScreen();
        EXPECT_EQ(ScreenIndexes(), screen) << colour;
    }
}

TEST(WarpDisplay, WithoutEffectsTheRightPanelIsACopy) {
    SetUpWarpMode("/1024");
    settings.warpMode = 0;
    settings.warpEffects = 0;
    FillButtonGroups();
    DrawMainScreen();
    ToggleWarpMode();
    std::vector<uint8_t> left = ReadIndexImage(1);
    EXPECT_EQ(ReadIndexImage(2), left);
    ExpectPanelShows(left, "copy");
    // A rebuild copies too, and a re-warp does nothing.
    WriteIndexImage(std::vector<uint8_t>(left.size(), 5), 2);
    // The copy was filled with 5 just before, so it can equal the left image only if this call
    // really copies. The second fill lets the re-warp show that it writes nothing.
    WarpDisplayImage();
    EXPECT_EQ(ReadIndexImage(2), left);
    WriteIndexImage(std::vector<uint8_t>(left.size(), 5), 2);
    std::vector<uint8_t> screen = ScreenIndexes();
    RewarpAroundPoint(1, 1);
    EXPECT_EQ(ReadIndexImage(2), std::vector<uint8_t>(left.size(), 5));
    EXPECT_EQ(ScreenIndexes(), screen);
}

TEST(WarpDisplay, MorphModeAndSixteenColoursWarpNothing) {
    struct Case {
        const char* name;
        const char* word;
        int warpMode;
    } cases[] = {{"morph mode", "/1024", 0}, {"16 colours", "/640-16", 1}};
    for (const Case& c : cases) {
        SetUpWarpMode(c.word);
        settings.warpMode = static_cast<int16_t>(c.warpMode);
        DrawMainScreen();
        // In 16 colours there are no display copies: whatever lies where they would be stays.
        std::vector<uint8_t> before = ReadIndexImage(2);
        std::vector<uint8_t> screen = ScreenIndexes();
        WarpDisplayImage();
        RewarpAroundPoint(1, 1);
        EXPECT_EQ(ReadIndexImage(2), before) << c.name;
        EXPECT_EQ(ScreenIndexes(), screen) << c.name;
    }
    // The 16-colour switch only relabels and redraws; its right panel follows warpMode.
    SetUpScreen("/640-16");
    std::vector<uint8_t> stored = ReadIndexImage(2);
    DrawMainScreen();
    std::vector<uint8_t> morphScreen = ScreenIndexes();
    ToggleWarpMode();
    EXPECT_EQ(settings.warpMode, 1);
    EXPECT_STREQ(mainButtons.label[11], "Morph");
    // Switching there and back must end with the same stored bytes and the same screen as before
    // the first switch.
    ToggleWarpMode();
    EXPECT_EQ(settings.warpMode, 0);
    EXPECT_EQ(ReadIndexImage(2), stored);
    EXPECT_EQ(ScreenIndexes(), morphScreen);
}

// Each case warps and draws the old mesh, moves one point as a drag does, and calls
// RewarpAroundPoint. The display copy is then compared with a reference warp of the listed cells,
// and the screen with its state before the drag. A point (r, c) touches the cells in rows r - 1
// and r, columns c - 1 and c, as far as they exist: four inside, two on a border, one in the
// single-cell mesh.
TEST(WarpDisplay, RewarpAroundAPointRebuildsItsCellsAndRedrawsTheirPart) {
    struct Case {
        const char* name;
        const char* word;
        int rows, cols, r, c;
        ZoomState zoom;
        std::vector<Cell> cells;  // in the order they must be warped
    } cases[] = {
        {"2x2 top-left corner", "/1024", 2, 2, 0, 0, Both, {{0, 0}}},
        {"2x2 bottom-right corner", "/640", 2, 2, 1, 1, Both, {{0, 0}}},
        {"interior point", "/1024", 4, 5, 1, 2, Both, {{0, 1}, {0, 2}, {1, 1}, {1, 2}}},
        {"interior point, 800", "/800", 4, 5, 2, 3, Both, {{1, 2}, {1, 3}, {2, 2}, {2, 3}}},
        {"top edge", "/640", 4, 5, 0, 2, Both, {{0, 1}, {0, 2}}},
        {"left edge", "/1024", 4, 5, 2, 0, Both, {{1, 0}, {2, 0}}},
        {"bottom edge", "/640", 4, 5, 3, 1, Both, {{2, 0}, {2, 1}}},
        {"right edge", "/800", 4, 5, 2, 4, Both, {{1, 3}, {2, 3}}},
        {"right-only zoom", "/1024", 4, 5, 1, 1, RightOnly, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
        {"left-only zoom", "/640", 4, 5, 2, 2, LeftOnly, {{1, 1}, {1, 2}, {2, 1}, {2, 2}}},
    };
    for (const Case& t : cases) {
        SetUpWarpMode(t.word);
        // The single cell spans the image, its far corners at W() and H(), one past the last
        // pixel. The tested corner of the second mesh starts pulled inward, so the later move
        // outward enlarges the cell and the re-warp covers all that the old cell covered.
        if (t.rows == 2) {
            for (Mesh* m : {&meshSet.mesh1, &meshSet.mesh2}) {
                m->rows = 2;
                m->cols = 2;
                m->points[0] = {0, 0};
                m->points[1] = {static_cast<int16_t>(W()), 0};
                m->points[2] = {0, static_cast<int16_t>(H())};
                m->points[3] = {static_cast<int16_t>(W()), static_cast<int16_t>(H())};
            }
            meshSet.mesh2.points[t.r * 2 + t.c] = {static_cast<int16_t>(t.c ? W() - 37 : 41),
                                                   static_cast<int16_t>(t.r ? H() - 23 : 19)};
        }
        WarpDisplayImage();
        if (t.zoom == Both)
            DrawMainScreen();
        else
            ZoomTo(t.zoom == LeftOnly ? 1 : 2);
        // The pointer off the screen, so that it covers nothing.
        HidePointer();
        pointer.x = pointer.y = 2000;
        ShowPointer();
        std::vector<uint8_t> left = ReadIndexImage(1);
        std::vector<uint8_t> before = ReadIndexImage(2);

        // The drag: overlay off, the point moved (a corner of the 2x2 mesh back toward its
        // place), overlay on again.
        if (t.zoom != LeftOnly) DrawRightMesh();
        // Taken while the overlay is off, as the reference for pixels that must not change. The
        // overlay has to go before the point moves: drawn with the new position, it would no
        // longer cancel the old lines.
        std::vector<uint8_t> screenBefore = ScreenIndexes();
        MeshPoint& p = meshSet.mesh2.points[t.r * t.cols + t.c];
        // An inner point moves by (13, -9). On the left or right border x stays fixed, on the top
        // or bottom border y does, so the mesh keeps covering the image.
        if (t.rows == 2)
            p = {static_cast<int16_t>(t.c ? W() - 5 : 3), static_cast<int16_t>(t.r ? H() - 4 : 2)};
        else  // a border point slides along its border
            p = {static_cast<int16_t>(p.x + (t.c == 0 || t.c == t.cols - 1 ? 0 : 13)),
                 static_cast<int16_t>(p.y + (t.r == 0 || t.r == t.rows - 1 ? 0 : -9))};
        if (t.zoom != LeftOnly) DrawRightMesh();
        std::vector<uint8_t> screenDragged = ScreenIndexes();

        // Starting from the old copy makes every pixel outside the listed cells count as one that
        // must stay unchanged.
        std::vector<uint8_t> expected = before;
        ReferenceWarp(expected, left, t.cells);
        RewarpAroundPoint(t.r, t.c);
        std::vector<uint8_t> after = ReadIndexImage(2);
        EXPECT_EQ(after, expected) << t.name << ": exactly these cells, in this order";
        EXPECT_TRUE(after != before) << t.name;

        // Against a full rebuild with the new mesh, only pixels on cell edges may differ.
        std::vector<uint8_t> full = before;
        // The full rebuild writes more cells, so another neighbour may be the last to write a
        // shared edge. That explains a difference close to an edge, but not one further than 1.5
        // pixels inside a cell.
        ReferenceWarp(full, left, AllCells());
        for (int y = 0; y < H(); ++y)
            for (int x = 0; x < W(); ++x)
                if (after[static_cast<size_t>(y) * W() + x] !=
                    full[static_cast<size_t>(y) * W() + x]) {
                    EXPECT_LE(EdgeDistance(x, y), 1.5)
                        << t.name << ": (" << x << ", " << y << ") is inside a cell";
                }

        std::vector<uint8_t> screenAfter = ScreenIndexes();
        ExpectFaceBox(screenAfter, t.name);
        // The right copy is rebuilt in this zoom too, as checked above, but its panel is not
        // visible, so the screen must stay as the drag left it.
        if (t.zoom == LeftOnly) {
            EXPECT_EQ(screenAfter, screenDragged)
                << t.name << ": nothing is drawn in the left-only zoom";
            continue;
        }
        // Inside the redraw rectangle the panel shows the new display copy, elsewhere the
        // screen is as it was; the overlay is drawn again.
        int x1 = 10000, y1 = 10000, x2 = -1, y2 = -1;
        // Finds the box around the corners of the re-warped cells, in image pixels and with the
        // moved point at its new place.
        for (const Cell& c : t.cells)
            for (int n : {c.i * t.cols + c.j, c.i * t.cols + c.j + 1, (c.i + 1) * t.cols + c.j,
                          (c.i + 1) * t.cols + c.j + 1}) {
                x1 = std::min<int>(x1, meshSet.mesh2.points[n].x);
                y1 = std::min<int>(y1, meshSet.mesh2.points[n].y);
                x2 = std::max<int>(x2, meshSet.mesh2.points[n].x);
                y2 = std::max<int>(y2, meshSet.mesh2.points[n].y);
            }
        float f = static_cast<float>(settings.screenWidth) / 640.0f;
        float sx = t.zoom == Both ? 300.0f : 620.0f, sy = t.zoom == Both ? 300.0f : 420.0f;
        PanelGeometry g = RightPanel();
        int X1 = static_cast<int>(static_cast<float>(x1) * sx / static_cast<float>(W()) * f);
        // The end is exclusive. If W() were 400, x2 = 199 in the paired view at width 800 would
        // give 200 * 300 / 400 * 1.25 = 187.5, so 187. Panel column 187 still shows image column
        // 199, so the loop below moves the end to 188, whose image column is 200.
        int X2 = std::min(g.columns, static_cast<int>(static_cast<float>(x2 + 1) * sx /
                                                      static_cast<float>(W()) * f));
        int Y1 = static_cast<int>(static_cast<float>(y1) * sy / static_cast<float>(H()) * f);
        int Y2 = std::min(g.rows, static_cast<int>(static_cast<float>(y2 + 1) * sy /
                                                   static_cast<float>(H()) * f));
        // Panel pixels that still show an image pixel inside the cells are redrawn too.
        while (X2 < g.columns && static_cast<int>(g.sx * static_cast<float>(X2)) <= x2) ++X2;
        while (Y2 < g.rows && static_cast<int>(g.sy * static_cast<float>(Y2)) <= y2) ++Y2;
        DrawRightMesh();
        std::vector<uint8_t> bare = ScreenIndexes();
        DrawRightMesh();
        int bad = 0;
        for (int y = 0; y < platform::videoAdapter.height && bad < 5; ++y)
            for (int x = 0; x < platform::videoAdapter.width && bad < 5; ++x) {
                int i = x - g.x0, r = y - g.y0;
                bool inside = i >= X1 && i < X2 && r >= Y1 && r < Y2;
                // Outside the rectangle the screen from before the drag is expected, and both
                // screens are compared without their overlays.
                uint8_t want = Screen(screenBefore, x, y);
                if (inside && !OnRightOutline(x, y))
                    want =
                        after[static_cast<size_t>(static_cast<int>(g.sy * static_cast<float>(r))) *
                                  W() +
                              static_cast<int>(g.sx * static_cast<float>(i))];
                // The box is drawn and cleared during the re-warp, so this area need not match the
                // earlier screen; the margin of 2 pixels leaves out its border as well.
                if (x >= LayoutToPixel(450) - 2 && x <= LayoutToPixel(620) + 2 &&
                    y >= LayoutToPixel(441) - 2 && y <= LayoutToPixel(463) + 2)
                    continue;  // the message box area, checked above
                if (Screen(bare, x, y) != want) {
                    ++bad;
                    ADD_FAILURE() << t.name << ": screen (" << x << ", " << y << ") is "
                                  << int(Screen(bare, x, y)) << ", expected " << int(want)
                                  << (inside ? " (redrawn)" : " (untouched)");
                }
            }
        // Each hiding of the pointer during the re-warp and the redraws must have been matched by
        // a showing.
        EXPECT_EQ(pointer.shown, 1) << t.name;
    }
}
