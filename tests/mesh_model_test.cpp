/*
 * Tests the basic operations on the global mesh set: reset to the image corners, copy and swap,
 * the in-between frame mesh, and the line history stack. The tests set the globals they depend on
 * themselves, since these are shared. The frame mesh has two builders that round differently, and
 * one table pins down both.
 */
#include "mesh/mesh_model.h"

#include <gtest/gtest.h>

#include <cstring>

#include "morph_fixture.h"

using namespace morphtest;

TEST(MeshModel, DefaultMeshIsTheImageCornersInRowOrder) {
    settings = Settings{};
    settings.workWidth = 37;
    settings.workHeight = 23;
    // Leaves odd shapes behind, so a reset that writes only the points and not rows and cols is
    // caught.
    meshSet.mesh1.rows = 5;
    meshSet.mesh2.cols = 9;
    ResetMeshes();
    for (const Mesh* m : {&meshSet.mesh1, &meshSet.mesh2}) {
        ASSERT_EQ(m->rows, 2);
        ASSERT_EQ(m->cols, 2);
        const MeshPoint expected[4] = {{0, 0}, {37, 0}, {0, 23}, {37, 23}};
        for (int p = 0; p < 4; ++p) {
            EXPECT_EQ(m->points[p].x, expected[p].x) << "point " << p;
            EXPECT_EQ(m->points[p].y, expected[p].y) << "point " << p;
        }
    }
}

TEST(MeshModel, CopyAndSwapMoveWholeRecords) {
    settings = Settings{};
    settings.workWidth = 50;
    settings.workHeight = 40;
    // The two shapes differ, so a swap that forgets rows or cols cannot pass.
    SetMeshGrid(meshSet.mesh1, 3, 4);
    SetMeshGrid(meshSet.mesh2, 5, 2);
    meshSet.mesh1.points[2499] = {7, 8};  // beyond the used points: still part of the block
    meshSet.mesh2.points[5] = {-3, 44};
    Mesh a = meshSet.mesh1, b = meshSet.mesh2;
    SwapMeshes();
    EXPECT_EQ(std::memcmp(&meshSet.mesh1, &b, sizeof(Mesh)), 0);
    EXPECT_EQ(std::memcmp(&meshSet.mesh2, &a, sizeof(Mesh)), 0);
    SwapMeshes();
    EXPECT_EQ(std::memcmp(&meshSet.mesh1, &a, sizeof(Mesh)), 0);
    EXPECT_EQ(std::memcmp(&meshSet.mesh2, &b, sizeof(Mesh)), 0);
    // The target comes first: mesh2 receives mesh1, which holds a again after the second swap.
    CopyMesh(meshSet.mesh2, meshSet.mesh1);
    EXPECT_EQ(std::memcmp(&meshSet.mesh2, &a, sizeof(Mesh)), 0) << "rows, cols and all points";
}

TEST(MeshModel, FrameMeshTruncatesTheSumPreviewTheProduct) {
    settings = Settings{};
    settings.workWidth = 100;
    settings.workHeight = 100;
    // The two differ when a coordinate shrinks by a fraction. From 10 to 0 at 0.55 the frame
    // truncates 10 - 5.5 = 4.5 to 4, while the preview truncates -5.5 to -5 and gets 5. Growing
    // from 0 to 10, both give 5.
    const struct {
        const char* name;
        int16_t from, to;
        double d;
        int16_t frame, preview;
    } cases[] = {
        {"10 to 0 at 0.55", 10, 0, 0.55, 4, 5},
        {"0 to 10 at 0.55", 0, 10, 0.55, 5, 5},
        {"d = 0 gives mesh1", 17, 91, 0.0, 17, 17},
        {"d = 1 gives mesh2", 17, 91, 1.0, 91, 91},
        {"whole negative product", 30, 10, 0.5, 20, 20},
        {"30 to 3 at 1/3", 30, 3, 1.0 / 3, 21, 21},
        {"7 to 0 at 0.3", 7, 0, 0.3, 4, 5},
    };
    for (const auto& c : cases) {
        meshSet.mesh1.rows = meshSet.mesh1.cols = 2;
        // Copies rows and cols along with the points, so both meshes have the same shape before
        // their points are set.
        meshSet.mesh2 = meshSet.mesh1;
        for (int p = 0; p < 4; ++p) {
            meshSet.mesh1.points[p] = {c.from, static_cast<int16_t>(c.from + p)};
            meshSet.mesh2.points[p] = {c.to, static_cast<int16_t>(c.to + p)};
        }
        BuildFrameMesh(c.d);
        for (int p = 0; p < 4; ++p) {
            EXPECT_EQ(meshSet.frameMesh.points[p].x, c.frame) << c.name;
        }
        BuildPreviewFrameMesh(c.d);
        EXPECT_EQ(meshSet.frameMesh.points[0].x, c.preview) << c.name;
    }
}

TEST(MeshModel, FrameMeshFollowsTheColsOfMesh1) {
    settings = Settings{};
    settings.workWidth = 90;
    settings.workHeight = 60;
    SetMeshGrid(meshSet.mesh1, 3, 4);
    meshSet.mesh2 = meshSet.mesh1;
    // Shifts point p by p pixels, so each one has its own expected move at 0.5: point 3 moves by
    // 1.5, truncated to 1. Reading with a wrong row length would pick the wrong shift.
    for (int p = 0; p < 12; ++p)
        meshSet.mesh2.points[p].x = static_cast<int16_t>(meshSet.mesh2.points[p].x + p);
    // Fills the whole array with a marker, so that writing past the 3 x 4 = 12 used points shows
    // at point 12.
    for (MeshPoint& p : meshSet.frameMesh.points) p = {0x5555, 0x5555};
    BuildFrameMesh(0.5);
    for (int p = 0; p < 12; ++p) {
        EXPECT_EQ(meshSet.frameMesh.points[p].x, meshSet.mesh1.points[p].x + p / 2)
            << "point " << p;
        EXPECT_EQ(meshSet.frameMesh.points[p].y, meshSet.mesh1.points[p].y) << "point " << p;
    }
    EXPECT_EQ(meshSet.frameMesh.points[12].x, 0x5555) << "points past rows x cols are left alone";
}

TEST(MeshModel, LineHistoryPushPopClear) {
    ClearHistory();
    EXPECT_EQ(meshSet.history.top, -1);
    PushLine(1, 3);
    PushLine(0, 5);
    EXPECT_EQ(meshSet.history.top, 1);
    EXPECT_EQ(meshSet.history.kind[0], 1);
    EXPECT_EQ(meshSet.history.index[0], 3);
    EXPECT_EQ(meshSet.history.kind[1], 0);
    EXPECT_EQ(meshSet.history.index[1], 5);
    PopLine();
    EXPECT_EQ(meshSet.history.top, 0);
    // The first of these empties the history and the second finds nothing to pop; top must stop at
    // -1, or the next push would write before the arrays.
    PopLine();
    PopLine();
    EXPECT_EQ(meshSet.history.top, -1) << "popping an empty history keeps it empty";
    // Ten pushes more than there is room for: top must stay on the last slot.
    for (int k = 0; k < kHistoryCapacity + 10; ++k) PushLine(1, 1);
    EXPECT_EQ(meshSet.history.top, kHistoryCapacity - 1) << "the entry arrays do not overflow";
    ClearHistory();
    EXPECT_EQ(meshSet.history.top, -1);
}
