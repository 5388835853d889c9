#include <gtest/gtest.h>

#include "mesh/mesh_view.h"
#include "mesh/point_drag.h"
#include "tests/ui_screen_fixture.h"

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
