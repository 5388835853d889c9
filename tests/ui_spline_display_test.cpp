// "Show Spline": what it shows while the button is up, and that it leaves the meshes, the line
// history and every screen pixel as they were, in both forms, both layouts and both kinds of
// screen; the curves themselves on lines whose pixels are known.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "mesh/spline_mesh.h"
#include "platform/dos_files.h"
#include "platform/png_file.h"
#include "platform/video_adapter.h"
#include "process_runner.h"
#include "tests/ui_screen_fixture.h"
#include "ui/mesh_overlay.h"
#include "ui/spline_display.h"

using namespace screen_test;

namespace {

std::string Temp(const std::string& name) {
    return ScratchPath(name);
}

std::vector<uint32_t> Png(const std::string& path) {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    EXPECT_TRUE(platform::ReadPng(path, pixels, w, h)) << path;
    return pixels;
}

void ShowLayout(ZoomState zoom) {
    settings.zoomState = zoom;
    if (zoom == Both)
        DrawMainScreen();
    else
        ZoomTo(zoom == LeftOnly ? 1 : 2);
    // The pointer in view, over the right half, so that hiding and showing it count too.
    HidePointer();
    pointer.x = 470;
    pointer.y = 200;
    ShowPointer();
}

void DrawOverlays(ZoomState zoom) {
    if (zoom != RightOnly) DrawLeftMesh();
    if (zoom != LeftOnly) DrawRightMesh();
}

// What the display must look like while it waits, built step by step on the screen, written as
// a screenshot, and taken away again.
void ExpectedDisplay(ZoomState zoom, bool full, const std::string& path) {
    HidePointer();
    DrawOverlays(zoom);
    if (!full) {
        DrawSplineCurves();
        ASSERT_TRUE(platform::WriteScreenshot(path.c_str()));
        DrawSplineCurves();
    } else {
        Mesh keep1, keep2;
        CopyMesh(keep1, meshSet.mesh1);
        CopyMesh(keep2, meshSet.mesh2);
        if (zoom != RightOnly) DensifyMesh(meshSet.mesh1);
        if (zoom != LeftOnly) DensifyMesh(meshSet.mesh2);
        DrawOverlays(zoom);
        ASSERT_TRUE(platform::WriteScreenshot(path.c_str()));
        DrawOverlays(zoom);
        CopyMesh(meshSet.mesh1, keep1);
        CopyMesh(meshSet.mesh2, keep2);
    }
    DrawOverlays(zoom);
    ShowPointer();
}

void PressAndRelease(const std::string& shot) {
    std::vector<platform::ScriptAction> actions(3);
    actions[0].kind = platform::ActionKind::Shot;
    actions[0].file = shot;
    actions[1].kind = platform::ActionKind::Press;
    actions[1].x = 1;
    actions[2].kind = platform::ActionKind::Release;
    platform::UseScript(actions);
}

void MakeHistory() {
    ClearHistory();
    PushLine(1, 2);
    PushLine(0, 1);
    PushLine(1, 3);
}

}  // namespace

TEST(SplineDisplay, ShowsTheSplineAndPutsEverythingBack) {
    struct Case {
        const char* name;
        const char* word;
        ZoomState zoom;
        bool full;
    } cases[] = {
        {"curves, panels, 1024", "/1024", Both, false},
        {"full, panels, 800", "/800", Both, true},
        {"curves, left zoom, 640", "/640", LeftOnly, false},
        {"full, right zoom, 1024", "/1024", RightOnly, true},
        {"full, left zoom, 640", "/640", LeftOnly, true},
        {"curves, right zoom, 800", "/800", RightOnly, false},
        {"curves, panels, 16 colours", "/640-16", Both, false},
        {"full, left zoom, 16 colours", "/640-16", LeftOnly, true},
    };
    for (const Case& c : cases) {
        SetUpScreen(c.word);
        settings.fullSplineDisplay = c.full ? 1 : 0;
        MakeHistory();
        ShowLayout(c.zoom);
        std::vector<uint8_t> screen = ScreenIndexes();
        MeshSet before = meshSet;
        std::string expected =
            Temp(std::string("spline_expected_") + std::to_string(&c - cases) + ".png");
        std::string during =
            Temp(std::string("spline_during_") + std::to_string(&c - cases) + ".png");
        ExpectedDisplay(c.zoom, c.full, expected);
        ASSERT_EQ(ScreenIndexes(), screen) << c.name << ": the test's own drawing is undone";
        int files = platform::OpenFileCount();

        PressAndRelease(during);
        ShowSpline();
        platform::ClearScript();

        EXPECT_EQ(Png(during), Png(expected)) << c.name << ": the display while waiting";
        ASSERT_TRUE(platform::WriteScreenshot(Temp("spline_before.png").c_str()));
        EXPECT_TRUE(Png(during) != Png(Temp("spline_before.png")))
            << c.name << ": something was shown";
        EXPECT_EQ(ScreenIndexes(), screen) << c.name << ": every pixel back";
        EXPECT_EQ(std::memcmp(&meshSet, &before, sizeof before), 0)
            << c.name << ": meshes and history";
        EXPECT_EQ(platform::OpenFileCount(), files) << c.name << ": temporary files closed";
        EXPECT_EQ(pointer.shown, 1) << c.name;
        EXPECT_EQ(pointer.buttons, 0) << c.name;
    }
}

TEST(SplineDisplay, ATwoByTwoMeshShowsNoCurvesAndAnUnchangedDenseMesh) {
    for (const char* word : {"/1024", "/640-16"}) {
        SetUpScreen(word);
        ResetMeshes();
        ShowLayout(Both);
        std::vector<uint8_t> screen = ScreenIndexes();
        DrawSplineCurves();
        EXPECT_EQ(ScreenIndexes(), screen) << word << ": no interior lines, nothing drawn";
        for (bool full : {false, true}) {
            settings.fullSplineDisplay = full ? 1 : 0;
            std::string during = Temp("spline_2x2_during.png");
            PressAndRelease(during);
            ShowSpline();
            platform::ClearScript();
            // While waiting: no pointer, and the curve form shows no lines at all (the border
            // lines are straight), the full form the mesh unchanged.
            HidePointer();
            if (!full) DrawOverlays(Both);
            ASSERT_TRUE(platform::WriteScreenshot(Temp("spline_2x2_plain.png").c_str()));
            if (!full) DrawOverlays(Both);
            ShowPointer();
            EXPECT_EQ(Png(during), Png(Temp("spline_2x2_plain.png")))
                << word << (full ? " full" : " curves");
            EXPECT_EQ(ScreenIndexes(), screen) << word;
        }
    }
}

// Straight, evenly spaced lines stay straight: the curves of a 3x3 grid (and the two-point
// interior columns of a 2x4 mesh, and a row of 120 points, drawn through its points) complement
// exactly the pixels of their lines, the first pixel of each polyline excepted, and a crossing,
// complemented twice, stays.
TEST(SplineDisplay, StraightLinesComplementTheirPixels) {
    struct Case {
        const char* name;
        const char* word;
        int rows, cols;
        ZoomState zoom;
    } cases[] = {
        {"3x3, 1024", "/1024", 3, 3, Both},
        {"3x3, 16 colours", "/640-16", 3, 3, Both},
        {"2x4, 800", "/800", 2, 4, Both},
        {"4x2, 640", "/640", 4, 2, Both},
        {"3x3, right zoom, 1024", "/1024", 3, 3, RightOnly},
        {"2x4, left zoom, 16 colours", "/640-16", 2, 4, LeftOnly},
        {"3x120, a row too long for a curve", "/1024", 3, 120, Both},
    };
    for (const Case& c : cases) {
        SetUpScreen(c.word);
        settings.splinePrecision = 5;
        int W = settings.workWidth, H = settings.workHeight;
        for (Mesh* m : {&meshSet.mesh1, &meshSet.mesh2}) {
            m->rows = static_cast<int16_t>(c.rows);
            m->cols = static_cast<int16_t>(c.cols);
            for (int r = 0; r < c.rows; ++r)
                for (int k = 0; k < c.cols; ++k)
                    m->points[r * c.cols + k] = {static_cast<int16_t>(k * W / (c.cols - 1)),
                                                 static_cast<int16_t>(r * H / (c.rows - 1))};
        }
        ShowLayout(c.zoom);
        HidePointer();
        std::vector<uint8_t> before = ScreenIndexes();
        DrawSplineCurves();
        std::vector<uint8_t> after = ScreenIndexes();

        const platform::VideoAdapter& v = platform::videoAdapter;
        std::vector<int> flips(before.size(), 0);
        bool zoomed = c.zoom != Both;
        float sx = static_cast<float>(W) / (zoomed ? 620.0f : 300.0f);
        float sy = static_cast<float>(H) / (zoomed ? 420.0f : 300.0f);
        auto px = [&](int layout) { return LayoutToPixel(layout); };
        std::vector<int> origins = zoomed ? std::vector<int>{10} : std::vector<int>{10, 330};
        for (int origin : origins) {
            for (int k = 1; k < c.cols - 1; ++k) {  // interior columns, top to bottom
                int x =
                    px(origin + static_cast<int>(static_cast<float>(k * W / (c.cols - 1)) / sx));
                int y1 = px(10), y2 = px(10 + static_cast<int>(static_cast<float>(H) / sy));
                for (int y = y1 + 1; y <= y2; ++y) ++flips[static_cast<size_t>(y) * v.width + x];
            }
            for (int r = 1; r < c.rows - 1; ++r) {  // interior rows, left to right
                int y = px(10 + static_cast<int>(static_cast<float>(r * H / (c.rows - 1)) / sy));
                int x1 = px(origin), x2 = px(origin + static_cast<int>(static_cast<float>(W) / sx));
                for (int x = x1 + 1; x <= x2; ++x) ++flips[static_cast<size_t>(y) * v.width + x];
            }
        }
        int top = settings.mode256 ? 255 : 15;
        int bad = 0;
        for (size_t i = 0; i < before.size() && bad < 5; ++i) {
            int want = flips[i] % 2 ? top - before[i] : before[i];
            if (after[i] != want) {
                ++bad;
                ADD_FAILURE() << c.name << ": pixel (" << i % v.width << ", " << i / v.width
                              << ") is " << int(after[i]) << ", expected " << want;
            }
        }
        DrawSplineCurves();
        EXPECT_EQ(ScreenIndexes(), before) << c.name << ": drawn twice, erased";
    }
}

// A temporary file that cannot be made or written: the meshes stay, the spline is not shown,
// the overlays are as before and no file stays open.
TEST(SplineDisplay, NoTemporaryFileLeavesEverythingAsItWas) {
    struct Case {
        const char* name;
        int resource;
    } cases[] = {{"no file can be opened", RLIMIT_NOFILE}, {"the file cannot grow", RLIMIT_FSIZE}};
    for (const Case& c : cases) {
        SetUpScreen("/1024");
        settings.fullSplineDisplay = 1;
        MakeHistory();
        ShowLayout(Both);
        std::vector<uint8_t> screen = ScreenIndexes();
        MeshSet before = meshSet;
        int files = platform::OpenFileCount();

        rlimit saved{};
        ASSERT_EQ(getrlimit(c.resource, &saved), 0);
        rlimit tight = saved;
        if (c.resource == RLIMIT_NOFILE) {
            int fd = ::open("/dev/null", O_RDONLY);
            ASSERT_GE(fd, 0);
            ::close(fd);
            tight.rlim_cur = static_cast<rlim_t>(fd);  // the lowest free descriptor is out of reach
        } else {
            tight.rlim_cur = 1000;  // less than one mesh block
        }
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(c.resource, &tight), 0);
        ShowSpline();
        setrlimit(c.resource, &saved);
        std::signal(SIGXFSZ, oldHandler);

        EXPECT_EQ(ScreenIndexes(), screen) << c.name;
        EXPECT_EQ(std::memcmp(&meshSet, &before, sizeof before), 0) << c.name;
        EXPECT_EQ(platform::OpenFileCount(), files) << c.name;
        EXPECT_EQ(pointer.shown, 1) << c.name;
    }
}
