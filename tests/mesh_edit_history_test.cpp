/*
 * Exercises undo and redo on the global mesh state, along with the placed flags that travel with
 * it. Start puts the globals into a known 320 x 200 state, and then edits are made as record
 * first, change second, because a step holds the state before its edit. Whole snapshots are
 * compared where exactness matters, single coordinates where one step is being traced. The last
 * test follows placed flags through line insertion and removal.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "app/run_state.h"
#include "base/settings.h"
#include "mesh/edit_history.h"
#include "mesh/line_insertion.h"
#include "mesh/mesh_model.h"
#include "mesh/placed_points.h"

namespace {

// Compares raw memory, so points beyond rows x cols count as well: an undo that restores only the
// visible points does not pass.
bool Same(const MeshSnapshot& a, const MeshSnapshot& b) {
    return std::memcmp(&a.mesh1, &b.mesh1, sizeof(Mesh)) == 0 &&
           std::memcmp(&a.mesh2, &b.mesh2, sizeof(Mesh)) == 0 &&
           std::memcmp(&a.history, &b.history, sizeof(LineHistory)) == 0 &&
           std::memcmp(&a.placed, &b.placed, sizeof(PlacedPoints)) == 0;
}

MeshSnapshot Now() {
    return {meshSet.mesh1, meshSet.mesh2, meshSet.history, meshSet.placed};
}

void Start() {
    ResetRunState();
    // The size has to be set before ResetMeshes, which takes the far corners from it; the tests
    // rely on 320 and 200 as starting coordinates.
    settings.workWidth = 320;
    settings.workHeight = 200;
    ResetMeshes();
}

// A drag as the program makes it: one step, the point moved, a mesh2 point marked placed.
void Drag(int mesh, int r, int c, int16_t x, int16_t y) {
    // Must come before the point moves, or the step would hold the moved point and undoing it
    // would change nothing.
    RecordMeshEdit();
    Mesh& m = mesh == 1 ? meshSet.mesh1 : meshSet.mesh2;
    m.points[r * m.cols + c] = {x, y};
    if (mesh == 2) MarkPlaced(r, c);
}

}  // namespace

TEST(EditHistory, UndoAndRedoWalkTheWholeHistoryExactly) {
    Start();
    const struct {
        const char* name;
        std::function<void()> edit;
    } edits[] = {
        {"insert a column", [] { ASSERT_TRUE(InsertColumn(100, 1)); }},
        {"insert a row", [] { ASSERT_TRUE(InsertRow(80, 2)); }},
        {"drag a mesh2 point", [] { Drag(2, 1, 1, 120, 90); }},
        {"drag a mesh1 point", [] { Drag(1, 1, 1, 90, 70); }},
        {"swap",
         [] {
             RecordMeshEdit();
             SwapMeshes();
         }},
        {"copy 1->2",
         [] {
             RecordMeshEdit();
             CopyMesh(meshSet.mesh2, meshSet.mesh1);
         }},
        {"take back the last line",
         [] {
             RecordMeshEdit();
             RemoveLastLine();
         }},
        {"new",
         [] {
             RecordMeshEdit();
             ClearHistory();
             ResetMeshes();
             ClearPlacedPoints();
         }},
    };
    // states[i] is the state before edits[i] and states[i + 1] the one after it, so eight edits
    // give nine states.
    std::vector<MeshSnapshot> states{Now()};
    for (const auto& e : edits) {
        e.edit();
        states.push_back(Now());
        // An edit without effect would let a broken undo of it pass unnoticed, hence the check
        // that neighbouring states differ.
        ASSERT_FALSE(Same(states[states.size() - 2], states.back()))
            << e.name << " changed nothing";
    }
    // The decrement sits in the condition, so the body runs from i = 7 down to 0 and the unsigned
    // index never wraps inside it.
    for (size_t i = states.size() - 1; i-- > 0;) {
        ASSERT_TRUE(UndoMeshEdit()) << "undo of " << edits[i].name;
        EXPECT_TRUE(Same(Now(), states[i])) << "after undoing " << edits[i].name;
    }
    EXPECT_FALSE(UndoMeshEdit()) << "nothing older than the start";
    EXPECT_TRUE(Same(Now(), states[0]));
    for (size_t i = 0; i < std::size(edits); ++i) {
        ASSERT_TRUE(RedoMeshEdit()) << "redo of " << edits[i].name;
        EXPECT_TRUE(Same(Now(), states[i + 1])) << "after redoing " << edits[i].name;
    }
    EXPECT_FALSE(RedoMeshEdit());
}

TEST(EditHistory, ANewEditDropsTheRedoSteps) {
    Start();
    Drag(1, 0, 0, 5, 0);
    Drag(1, 0, 0, 9, 0);
    ASSERT_TRUE(UndoMeshEdit());
    EXPECT_EQ(meshSet.mesh1.points[0].x, 5);
    Drag(2, 1, 1, 300, 190);
    EXPECT_FALSE(RedoMeshEdit()) << "the undone drag is gone";
    // Takes back only the mesh2 drag: its corner returns to 320, while mesh1 keeps the 5 that the
    // earlier undo restored.
    ASSERT_TRUE(UndoMeshEdit());
    EXPECT_EQ(meshSet.mesh2.points[3].x, 320);
    EXPECT_EQ(meshSet.mesh1.points[0].x, 5);
}

TEST(EditHistory, TakingBackALineAfterAnUndoActsAsItWouldHaveThen) {
    Start();
    ASSERT_TRUE(InsertColumn(100, 1));
    const MeshSnapshot withColumn = Now();
    ASSERT_TRUE(InsertRow(80, 1));
    ASSERT_TRUE(UndoMeshEdit());
    ASSERT_TRUE(Same(Now(), withColumn));
    // The line history is part of each snapshot, so undoing the row also took its entry away and
    // the column is on top again.
    RecordMeshEdit();
    RemoveLastLine();  // the column, not the undone row
    EXPECT_EQ(meshSet.mesh1.cols, 2);
    EXPECT_EQ(meshSet.mesh1.rows, 2);
    EXPECT_EQ(meshSet.history.top, -1);
}

TEST(EditHistory, NudgesOfOnePointInARowAreOneStep) {
    Start();
    auto nudge = [](int mesh, int point, int dx) {
        RecordMeshNudge(mesh, point);
        Mesh& m = mesh == 1 ? meshSet.mesh1 : meshSet.mesh2;
        m.points[point].x = static_cast<int16_t>(m.points[point].x + dx);
    };
    // These three take x from 320 through 319 and 318 to 308, and share the one step recorded at
    // 320.
    nudge(1, 1, -1);
    nudge(1, 1, -1);
    nudge(1, 1, -10);  // point 1 at 308
    nudge(2, 1, -1);   // another mesh's point: a step of its own
    nudge(1, 1, -1);   // the same point again, but not right after its last nudge
    ASSERT_EQ(editHistory.undo.size(), 3u);
    ASSERT_TRUE(UndoMeshEdit());
    EXPECT_EQ(meshSet.mesh1.points[1].x, 308);
    // If this nudge joined an older step, the undos below would run out one too early.
    nudge(1, 1, -1);  // after an undo a nudge starts a step of its own
    ASSERT_TRUE(UndoMeshEdit());
    EXPECT_EQ(meshSet.mesh1.points[1].x, 308);
    ASSERT_TRUE(UndoMeshEdit());
    EXPECT_EQ(meshSet.mesh2.points[1].x, 320);
    ASSERT_TRUE(UndoMeshEdit());
    EXPECT_EQ(meshSet.mesh1.points[1].x, 320);
    EXPECT_FALSE(UndoMeshEdit());
}

TEST(EditHistory, KeepsTheNewestStepsUpToItsBound) {
    Start();
    const int edits = static_cast<int>(kEditHistorySteps) + 40;
    // Drag i leaves y at i % 200 and its step holds the y before it. The first 40 steps fall out,
    // so the oldest one left was recorded before drag 41 and holds y = 40.
    for (int i = 1; i <= edits; ++i) Drag(1, 1, 0, 0, static_cast<int16_t>(i % 200));
    EXPECT_EQ(editHistory.undo.size(), kEditHistorySteps);
    int undone = 0;
    while (UndoMeshEdit()) ++undone;
    EXPECT_EQ(undone, static_cast<int>(kEditHistorySteps));
    EXPECT_EQ(meshSet.mesh1.points[2].y, (edits - static_cast<int>(kEditHistorySteps)) % 200)
        << "the oldest step kept is the state after the first dropped edits";
    int redone = 0;
    while (RedoMeshEdit()) ++redone;
    EXPECT_EQ(redone, static_cast<int>(kEditHistorySteps));
    EXPECT_EQ(meshSet.mesh1.points[2].y, edits % 200);
}

TEST(PlacedPoints, FlagsStayWithTheirPointsAsLinesComeAndGo) {
    Start();
    ASSERT_TRUE(InsertColumn(160, 1));
    ASSERT_TRUE(InsertRow(100, 1));  // 3 x 3, centre (1, 1)
    MarkPlaced(1, 1);
    MarkPlaced(2, 2);
    // Flags are stored by flat index, so a wider row moves them even for the same point: the
    // centre goes from 1 x 3 + 1 = 4 to 1 x 4 + 2 = 6.
    ASSERT_TRUE(InsertColumn(80, 1));  // a column before both: they move one to the right
    EXPECT_TRUE(IsPlaced(1, 2));
    EXPECT_TRUE(IsPlaced(2, 3));
    EXPECT_FALSE(IsPlaced(1, 1)) << "the new line's points are not placed";
    EXPECT_FALSE(IsPlaced(2, 1));
    ASSERT_TRUE(InsertRow(50, 1));  // a row above both: they move one down
    EXPECT_TRUE(IsPlaced(2, 2));
    EXPECT_TRUE(IsPlaced(3, 3));
    int count = 0;
    // Sums over the full capacity, not just the used points, so a flag left behind at an old index
    // is found.
    for (int p = 0; p < kMeshCapacity; ++p) count += meshSet.placed.mesh2[p];
    EXPECT_EQ(count, 2);
    // Lines go in reverse order of insertion, first the row at 50, then the column at 80, which
    // brings both flags back to their first places.
    RemoveLastLine();
    RemoveLastLine();
    EXPECT_TRUE(IsPlaced(1, 1));
    EXPECT_TRUE(IsPlaced(2, 2));
    EXPECT_FALSE(IsPlaced(1, 2));
    ClearPlacedPoints();
    EXPECT_FALSE(IsPlaced(1, 1));
    EXPECT_FALSE(IsPlaced(2, 2));
}
