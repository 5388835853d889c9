// The L key's command on the main screen: a box and nothing changed when a picture shows no
// face, both meshes replaced in one undoable step when both do; "/FACE" on the command line.
#include <gtest/gtest.h>

#include <cstring>

#include "app/command_line.h"
#include "app/face_command.h"
#include "face_photos.h"
#include "mesh/edit_history.h"
#include "platform/video_adapter.h"
#include "process_runner.h"
#include "session_support.h"
#include "tests/ui_screen_fixture.h"

using namespace screen_test;

namespace {

bool SameMesh(const Mesh& a, const Mesh& b) {
    return a.rows == b.rows && a.cols == b.cols &&
           std::memcmp(a.points, b.points, sizeof(MeshPoint) * a.rows * a.cols) == 0;
}

Screen Shot(const std::string& name) {
    const std::string path = ScratchPath(name);
    EXPECT_TRUE(platform::WriteScreenshot(path.c_str()));
    return LoadShot(path);
}

// The smallest rectangle holding every pixel where the screens differ: x1, y1, x2, y2.
std::vector<int> Differing(const Screen& a, const Screen& b) {
    std::vector<int> box = {a.width, a.height, -1, -1};
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.At(x, y) != b.At(x, y))
                box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x),
                       std::max(box[3], y)};
    return box;
}

// The right picture replaced by the left one moved by a few pixels and slightly turned.
void MovedFaceOnTheRight() {
    const int w = settings.workWidth, h = settings.workHeight;
    face_photos::Photo left;
    left.width = w;
    left.height = h;
    left.bgr.resize(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        ReadRgbRow(left.bgr.data() + static_cast<size_t>(y) * w * 3, 0, y, w);
    const face_photos::Photo moved =
        face_photos::Moved(left, {1.05, 0.05, 6, -4, w / 2.0, h / 2.0});
    for (int y = 0; y < h; ++y)
        WriteRgbRow(moved.bgr.data() + static_cast<size_t>(y) * w * 3, 0, h + y, w);
}

}  // namespace

TEST(FaceCommand, NoFaceShowsABoxAndChangesNothing) {
    SetUpScreen("/640");
    DrawMainScreen();
    ClearEditHistory();
    ClearHistory();
    PushLine(1, 2);
    const MeshSet before = meshSet;
    const Screen screenBefore = Shot("face-before.png");
    // The cat on the right has no human face.
    const std::string during = ScratchPath("face-box.png");
    UseScriptText("shot " + during + "\nkey x\n");
    FaceCommand();
    platform::ClearScript();
    EXPECT_TRUE(SameMesh(meshSet.mesh1, before.mesh1));
    EXPECT_TRUE(SameMesh(meshSet.mesh2, before.mesh2));
    EXPECT_EQ(meshSet.history.top, 0);
    EXPECT_TRUE(editHistory.undo.empty()) << "no step for a command that changed nothing";
    EXPECT_TRUE(Shot("face-after.png") == screenBefore) << "the box leaves nothing behind";
    // The box stood in the middle of the screen, over the panels, and nowhere else.
    const std::vector<int> box = Differing(LoadShot(during), screenBefore);
    EXPECT_GE(box[0], 40);
    EXPECT_LE(box[2], 615);
    EXPECT_GE(box[1], 150);
    EXPECT_LE(box[3], 230);
    EXPECT_GT(box[2] - box[0], 150) << "a line of text is wider than this";
}

TEST(FaceCommand, BothMeshesInOneUndoableStep) {
    if (const std::string why = face_photos::FacesMissing(); !why.empty()) GTEST_SKIP() << why;
    SetUpScreen("/640");
    MovedFaceOnTheRight();
    DrawMainScreen();
    ClearEditHistory();
    ClearHistory();
    PushLine(1, 2);
    const MeshSet before = meshSet;
    const Screen screenBefore = Shot("face-before.png");
    platform::ClearScript();
    FaceCommand();
    EXPECT_GE(meshSet.mesh1.rows, 8);
    EXPECT_GE(meshSet.mesh1.cols, 10);
    EXPECT_EQ(meshSet.mesh2.rows, meshSet.mesh1.rows);
    EXPECT_EQ(meshSet.mesh2.cols, meshSet.mesh1.cols);
    EXPECT_FALSE(SameMesh(meshSet.mesh1, meshSet.mesh2)) << "mesh 2 follows the moved face";
    EXPECT_EQ(meshSet.history.top, -1) << "the lines drawn by hand went with the old meshes";
    EXPECT_EQ(editHistory.undo.size(), 1u);
    EXPECT_FALSE(Shot("face-made.png") == screenBefore) << "the new meshes are shown";

    ASSERT_TRUE(UndoMeshEdit());
    EXPECT_TRUE(SameMesh(meshSet.mesh1, before.mesh1));
    EXPECT_TRUE(SameMesh(meshSet.mesh2, before.mesh2));
    EXPECT_EQ(meshSet.history.top, 0);
    EXPECT_TRUE(editHistory.undo.empty());
}

TEST(FaceCommand, FaceWordInAnyLetterCase) {
    struct Case {
        std::vector<std::string> options;
        int faceMeshes;
    } cases[] = {
        {{}, 0}, {{"/FACE"}, 1}, {{"/face"}, 1}, {{"/Face", "/K"}, 1}, {{"/FACES", "/FAC"}, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words = {"a.tga", "b.tga"};
        words.insert(words.end(), c.options.begin(), c.options.end());
        std::string problem;
        ASSERT_TRUE(ParseCommandWords(words, nullptr, &problem));
        EXPECT_TRUE(problem.empty()) << problem;
        EXPECT_EQ(settings.faceMeshes, c.faceMeshes) << testing::PrintToString(c.options);
    }
}
