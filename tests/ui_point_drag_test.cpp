#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "mesh/edit_history.h"
#include "mesh/mesh_view.h"
#include "mesh/placed_points.h"
#include "tests/ui_screen_fixture.h"
#include "ui/edit_marks.h"
#include "ui/point_drag.h"

using namespace screen_test;

// A point dragged far past a neighbour stops on the neighbour's own image coordinate: never
// beyond it, whatever the mode's and the view's scale. The bent 4 x 5 mesh gives neighbours at
// odd coordinates, where a clamp in layout units would store a point past them.
TEST(PointDrag, StopsExactlyOnItsNeighbourInEveryModeAndView) {
    struct View {
        const char* name;
        ZoomState zoom;
        int side;  // the panel, unzoomed
    } views[] = {{"left panel", Both, 1},
                 {"right panel", Both, 2},
                 {"left zoomed", LeftOnly, 0},
                 {"right zoomed", RightOnly, 0}};
    struct Direction {
        const char* name;
        int r, c;      // the point
        int nr, nc;    // the neighbour it must stop on
        int toX, toY;  // where the pointer goes: 0 the screen's first pixel, 1 its last, -1 stays
        bool x;        // the coordinate that stops
    } directions[] = {{"left", 2, 2, 2, 1, 0, -1, true},
                      {"right", 2, 2, 2, 3, 1, -1, true},
                      {"up", 2, 2, 1, 2, -1, 0, false},
                      {"down", 1, 2, 2, 2, -1, 1, false}};
    for (const ModeCase& mode : kModes) {
        for (const View& v : views) {
            for (const Direction& d : directions) {
                SetUpScreen(mode.word);
                settings.zoomState = v.zoom;
                if (v.zoom == Both)
                    DrawMainScreen();
                else
                    ZoomTo(v.zoom == LeftOnly ? 1 : 2);
                MeshView view = v.zoom == Both ? PanelView(v.side) : ZoomedView();
                const Mesh& mesh = *view.mesh;
                const MeshPoint start = mesh.points[d.r * mesh.cols + d.c];
                const MeshPoint neighbour = mesh.points[d.nr * mesh.cols + d.nc];
                // The left button goes down on the point's pixel; the hand moves straight away to
                // the screen's edge and lets go.
                int px = LayoutToPixel(LayoutX(view, start.x)),
                    py = LayoutToPixel(LayoutY(view, start.y));
                platform::MouseMoveTo(px, py);
                platform::MouseSetButtons(1);
                HidePointer();
                pointer.x = static_cast<int16_t>(PixelToLayout(px));
                pointer.y = static_cast<int16_t>(PixelToLayout(py));
                pointer.buttons = 1;
                ShowPointer();
                int toX = d.toX < 0 ? px : d.toX == 0 ? 0 : mode.width - 1;
                int toY = d.toY < 0 ? py : d.toY == 0 ? 0 : mode.height - 1;
                UseScriptText("movepx " + std::to_string(toX) + " " + std::to_string(toY) +
                              "\nwait 1\nrelease\n");
                DragPoint();
                platform::ClearScript();
                const MeshPoint end = mesh.points[d.r * mesh.cols + d.c];
                std::string where = std::string(mode.name) + ", " + v.name + ", " + d.name;
                if (d.x) {
                    EXPECT_EQ(end.x, neighbour.x) << where;
                    EXPECT_EQ(end.y, start.y) << where << ": the other coordinate stays";
                } else {
                    EXPECT_EQ(end.y, neighbour.y) << where;
                    EXPECT_EQ(end.x, start.x) << where;
                }
                EXPECT_EQ(pointer.buttons, 0) << where;
            }
        }
    }
}

// An arrow nudge obeys a drag's rules: border points slide along their border, corners stay,
// and no point passes a neighbour. A nudge that moves nothing is no undo step; nudges of one
// point in a row are one step, and a nudge of mesh 2 places its point.
TEST(PointNudge, MovesUnderTheClampsOfADrag) {
    const struct {
        const char* name;
        int side, r, c, dx, dy;
        bool movesX, movesY;
    } cases[] = {
        {"interior, one pixel", 1, 2, 2, 1, 0, true, false},
        {"interior, ten up", 2, 1, 2, 0, -10, false, true},
        {"interior, far left onto its neighbour", 1, 2, 2, -1000, 0, true, false},
        {"interior, far down onto its neighbour", 2, 1, 3, 0, 1000, false, true},
        {"top border slides", 1, 0, 2, 10, -10, true, false},
        {"left border slides", 2, 2, 0, -10, 10, false, true},
        {"bottom border slides", 1, 3, 1, -1, 1, true, false},
        {"corner stays", 1, 0, 0, 10, 10, false, false},
        {"other corner stays", 2, 3, 4, -10, -10, false, false},
    };
    for (const auto& c : cases) {
        SetUpScreen("/640");
        DrawMainScreen();
        ClearEditHistory();
        ClearPlacedPoints();
        Mesh& mesh = c.side == 1 ? meshSet.mesh1 : meshSet.mesh2;
        auto at = [&](int r, int col) { return mesh.points[r * mesh.cols + col]; };
        const MeshPoint start = at(c.r, c.c);
        SelectPoint(c.side, c.r, c.c);
        const bool moved = NudgeSelectedPoint(c.dx, c.dy);
        const MeshPoint end = at(c.r, c.c);
        MeshPoint want = start;
        if (c.movesX)
            want.x = static_cast<int16_t>(std::clamp(start.x + c.dx,
                                                     static_cast<int>(at(c.r, c.c - 1).x),
                                                     static_cast<int>(at(c.r, c.c + 1).x)));
        if (c.movesY)
            want.y = static_cast<int16_t>(std::clamp(start.y + c.dy,
                                                     static_cast<int>(at(c.r - 1, c.c).y),
                                                     static_cast<int>(at(c.r + 1, c.c).y)));
        EXPECT_EQ(end.x, want.x) << c.name;
        EXPECT_EQ(end.y, want.y) << c.name;
        const bool changed = want.x != start.x || want.y != start.y;
        EXPECT_EQ(moved, changed) << c.name;
        EXPECT_EQ(editHistory.undo.size(), changed ? 1u : 0u) << c.name;
        EXPECT_EQ(IsPlaced(c.r, c.c), changed && c.side == 2) << c.name;
    }

    SetUpScreen("/640");
    DrawMainScreen();
    ClearEditHistory();
    SelectPoint(1, 1, 1);
    const Mesh before = meshSet.mesh1;
    for (int k = 0; k < 3; ++k) NudgeSelectedPoint(k == 2 ? 0 : 1, k == 2 ? 1 : 0);
    EXPECT_EQ(editHistory.undo.size(), 1u) << "three nudges of one point, one step";
    SelectPoint(1, 1, 2);
    NudgeSelectedPoint(1, 0);
    EXPECT_EQ(editHistory.undo.size(), 2u) << "another point, another step";
    ASSERT_TRUE(UndoMeshEdit());
    ASSERT_TRUE(UndoMeshEdit());
    EXPECT_EQ(std::memcmp(&meshSet.mesh1, &before, sizeof(Mesh)), 0);
}
