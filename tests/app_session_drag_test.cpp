// Drags and the commands that erase a mesh by drawing it again, driven through the whole
// program: after each step the screen must equal a fresh redraw of the stored meshes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "session_support.h"

namespace {

std::string Drag(int x1, int y1, int x2, int y2) {
    // Through a point half-way, as a hand would move.
    return "move " + std::to_string(x1) + " " + std::to_string(y1) + "\npress left\nmove " +
           std::to_string((x1 + x2) / 2) + " " + std::to_string((y1 + y2) / 2) + "\nwait 1\nmove " +
           std::to_string(x2) + " " + std::to_string(y2) + "\nwait 1\nrelease\n";
}

// From a 3 x 3 mesh (a column at layout x 160, a row at y 160): drags of every kind of point,
// to every clamp, in both panels; the mesh commands; then the zoomed view with a 3 x 3 mesh of
// its own (a column at x 320, a row at y 220).
std::vector<Step> Steps() {
    return {
        {"lines inserted", "click 160 5 right\nclick 5 160 right\n"},
        {"interior point", Drag(160, 160, 200, 120)},
        {"interior point at its right and lower neighbours", Drag(200, 120, 400, 400)},
        {"interior point back", Drag(309, 309, 100, 100)},
        {"top border point", Drag(160, 10, 230, 60)},
        {"top border point at the corner", Drag(230, 10, 500, 10)},
        {"left border point", Drag(10, 160, 60, 100)},
        {"left border point at the corner", Drag(10, 100, 10, 400)},
        {"bottom border point", Drag(160, 309, 100, 250)},
        {"right border point at the corner", Drag(309, 160, 250, 0)},
        {"corner", Drag(10, 10, 60, 60)},
        {"interior point at its left and upper neighbours", Drag(100, 100, 0, 0)},
        {"right panel's interior point", Drag(480, 160, 520, 200)},
        {"right panel's interior point at its neighbours", Drag(520, 200, 900, 470)},
        {"Copy 1->2", "click 120 409\n"},
        {"a line inserted", "click 250 5 right\n"},
        {"Swap 1&2", "click 120 459\n"},
        {"Oops!", "click 30 459\nkey y\n"},
        {"Copy 2->1", "click 120 434\n"},
        {"Show Spline", "click 470 404\nwait 1\nclick 600 470\n"},
        {"New", "click 160 359\nkey y\n"},
        {"zoomed", "click 40 409\nclick 320 5 right\nclick 5 220 right\n"},
        {"zoomed interior point", Drag(320, 220, 400, 300)},
        {"zoomed interior point at its right and lower neighbours", Drag(400, 300, 700, 470)},
        {"zoomed interior point back", Drag(630, 430, 200, 100)},
        {"zoomed top border point", Drag(320, 10, 500, 60)},
        {"zoomed left border point at the corner", Drag(10, 220, 60, 0)},
        {"zoomed bottom border point", Drag(320, 430, 150, 380)},
        {"zoomed corner", Drag(630, 430, 600, 400)},
        {"zoomed interior point at its left and upper neighbours", Drag(200, 100, 0, 0)},
        {"zoomed Show Spline", "click 270 449\nwait 1\nclick 600 470\n"},
        {"zoomed on the right", "click 140 449\n"},
        {"zoomed right interior point", Drag(320, 220, 250, 260)},
        {"unzoomed", "click 40 449\n"},
    };
}

void ExpectEveryStepRedrawn(const char* mode, const std::vector<Step>& steps = Steps()) {
    ExpectStepsRedrawn({mode}, steps);
}

}  // namespace

TEST(SessionDragScreens, EveryStepEqualsAFreshRedrawAt1024) {
    ExpectEveryStepRedrawn("/1024");
}
TEST(SessionDragScreens, EveryStepEqualsAFreshRedrawAt800) {
    ExpectEveryStepRedrawn("/800");
}
TEST(SessionDragScreens, EveryStepEqualsAFreshRedrawAt640) {
    ExpectEveryStepRedrawn("/640");
}
TEST(SessionDragScreens, EveryStepEqualsAFreshRedrawAt640x16) {
    ExpectEveryStepRedrawn("/640-16");
}

// In warp mode the right panel shows the first image warped; a drag re-warps the cells around
// the point and redraws their part of the panel, which must then match a full redraw too.
TEST(SessionDragScreens, WarpedViewAfterDragsEqualsAFreshRedraw) {
    const std::vector<Step> steps = {
        {"warp mode", "click 160 5 right\nclick 5 160 right\nclick 460 379\n"},
        {"right interior point", Drag(480, 160, 520, 200)},
        {"right top border point", Drag(480, 10, 530, 60)},
        {"left interior point", Drag(160, 160, 120, 200)},
        {"right interior point at its neighbours", Drag(520, 200, 900, 0)},
        {"Copy 1->2", "click 120 409\n"},
        {"Swap 1&2", "click 120 459\n"},
    };
    for (const char* mode : {"/1024", "/800"}) ExpectEveryStepRedrawn(mode, steps);
}

// A line inserted where a row's two neighbours of the new point lie on one spot (the interior
// point dragged onto the left border point): the new point stays between them, on the image's
// left edge, and no mesh line runs out of the image onto the panel's frame.
TEST(SessionDragScreens, NewLinePointsStayInsideTheImage) {
    for (const char* mode : {"/1024", "/800", "/640", "/640-16"}) {
        std::string dir;
        ProcessResult r = RunSession(
            "move 320 240\nclick 160 5 right\nclick 5 160 right\n" + Drag(160, 160, 0, 160) +
                "click 100 5 right\nmove 600 470\nwait 1\nshot lines.png\n"
                "press both\nrelease\nmove 600 470\nwait 1\nshot redrawn.png\n"
                "click 100 384\nkey y\n",
            {mode}, dir);
        ASSERT_EQ(r.exitCode, 0) << mode << r.out << r.err;
        Screen s = LoadShot(dir + "/lines.png");
        EXPECT_TRUE(s == LoadShot(dir + "/redrawn.png")) << mode;
        double f = s.width / 640.0;
        int beside = 0;  // mesh-coloured pixels left of the image area, beside the panel
        for (int y = static_cast<int>(12 * f); y < static_cast<int>(308 * f); ++y)
            for (int x = 0; x < static_cast<int>(10 * f); ++x)
                beside += IsMeshRed(s.At(x, y)) ? 1 : 0;
        EXPECT_EQ(beside, 0) << mode;
        // The new column is there: it crosses the top of the image near layout x 100.
        EXPECT_GT(RedInRow(s, static_cast<int>(40 * f), static_cast<int>(60 * f),
                           static_cast<int>(140 * f)),
                  0)
            << mode;
        std::filesystem::remove_all(dir);
    }
}
