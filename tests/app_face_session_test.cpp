// The L key and "/FACE" in the whole program on the screen: meshes drawn from the faces, undone
// and redone by the editing keys, the same from the command line, and a box that leaves the
// screen as it was when a picture shows no face.
#include <gtest/gtest.h>

#include <string>

#include "face_photos.h"
#include "session_support.h"
#include "tests/morph_fixture.h"

namespace {

const char* kQuit = "click 100 384\nkey y\n";
const char* kIdle = "move 600 470\nwait 1\n";

int MeshRed(const Screen& s) {
    int n = 0;
    for (int y = 0; y < s.height; ++y) n += RedInRow(s, y, 0, s.width - 1);
    return n;
}

// FACE.TGA as it is and moved by a few pixels, slightly larger and turned, as PNG files.
void WriteFacePair(const std::string& dir) {
    const morphtest::TgaImage tga = morphtest::DecodeTga(SourcePath("samples/FACE.TGA"));
    ASSERT_TRUE(tga.ok);
    face_photos::Photo face;
    face.width = tga.width;
    face.height = tga.height;
    for (const morphtest::Bgr& p : tga.pixels) face.bgr.insert(face.bgr.end(), {p.b, p.g, p.r});
    face_photos::Photo moved =
        face_photos::Moved(face, {1.06, 0.06, 7, -5, face.width / 2.0, face.height / 2.0});
    for (const auto& [name, photo] : {std::pair{"/a.png", &face}, std::pair{"/b.png", &moved}}) {
        const std::vector<uint32_t> rgb = face_photos::RgbOf(*photo);
        ASSERT_TRUE(platform::WritePng(dir + name, rgb.data(), photo->width, photo->height));
    }
}

ProcessResult RunIn(const std::string& dir, std::vector<std::string> args,
                    const std::string& script) {
    ProcessOptions o;
    o.workDir = dir;
    o.args = std::move(args);
    o.script = script;
    return RunTarvik(o);
}

}  // namespace

TEST(FaceSession, LMakesTheMeshesInOneStepThatUndoAndRedoTake) {
    if (const std::string why = face_photos::FacesMissing(); !why.empty()) GTEST_SKIP() << why;
    const std::string dir = MakeTempDir();
    WriteFacePair(dir);
    const std::string script = "move 320 240\n" + std::string(kIdle) + "shot plain.png\nkey l\n" +
                               kIdle + "shot faces.png\nkey Ctrl+Z\n" + kIdle +
                               "shot undone.png\nkey Ctrl+Y\n" + kIdle + "shot redone.png\n" +
                               kQuit;
    const ProcessResult r = RunIn(dir, {"a.png", "b.png", "/640"}, script);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const Screen plain = LoadShot(dir + "/plain.png"), faces = LoadShot(dir + "/faces.png");
    EXPECT_GT(MeshRed(faces), 4 * MeshRed(plain)) << "rows and columns through both faces";
    EXPECT_TRUE(LoadShot(dir + "/undone.png") == plain) << "Ctrl+Z gives back the old meshes";
    EXPECT_TRUE(LoadShot(dir + "/redone.png") == faces) << "Ctrl+Y the face meshes";

    // "/FACE" puts up the same meshes at start-up.
    const std::string again = MakeTempDir();
    WriteFacePair(again);
    const ProcessResult s =
        RunIn(again, {"a.png", "b.png", "/640", "/face"},
              "move 320 240\n" + std::string(kIdle) + "shot start.png\n" + kQuit);
    ASSERT_EQ(s.exitCode, 0) << s.out << s.err;
    EXPECT_TRUE(LoadShot(again + "/start.png") == faces);
}

TEST(FaceSession, NoFaceIsABoxThatLeavesTheScreenAsItWas) {
    std::string dir;
    const std::string script = "move 320 240\n" + std::string(kIdle) +
                               "shot plain.png\nkey L\nwait 1\nshot box.png\nkey x\n" + kIdle +
                               "shot after.png\nkey Ctrl+Z\n" + kIdle + "shot undone.png\n" + kQuit;
    // The bundled cat is no human face.
    const ProcessResult r = RunSession(script, {"/640"}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const Screen plain = LoadShot(dir + "/plain.png");
    EXPECT_FALSE(LoadShot(dir + "/box.png") == plain) << "the box is shown";
    EXPECT_TRUE(LoadShot(dir + "/after.png") == plain) << "and leaves nothing behind";
    EXPECT_TRUE(LoadShot(dir + "/undone.png") == plain) << "no step was recorded";
}
