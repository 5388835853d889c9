// M, F and /AUTO driven through the whole program: a /K run with /AUTO against the same match
// made with M on the screen, the undo of a match, and the refusal on the bundled face and cat.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/exit_codes.h"
#include "match/optical_flow.h"
#include "mesh/mesh_file_format.h"
#include "session_support.h"
#include "tests/image_test_support.h"
#include "tests/match_pairs.h"

namespace fs = std::filesystem;
using namespace matchtest;

namespace {

const char* kQuit = "click 100 384\nkey y\n";
const char* kKivo = "click 30 384\nwait 20\n";

std::string Save(const std::string& name) {
    return "click 97 355\nclick 370 200\ntype " + name + "\nkey Enter\n";
}

std::string Bytes(const std::string& path) {
    return fs::exists(path) ? ReadWholeFile(path) : "(missing " + path + ")";
}

std::string Frame(const std::string& dir, int k) {
    char name[32];
    std::snprintf(name, sizeof name, "/KIVO%04d.tga", k);
    return Bytes(dir + name);
}

bool FlowModule() {
    std::string reason;
    return SetFlowThreads(0, reason) && SkimagePhoto("astronaut").width > 0;
}

// Two figures after "SSIM ...: ": before and after.
bool Figures(const std::string& out, double& before, double& after) {
    const size_t at = out.find("Halfway SSIM");
    if (at == std::string::npos) return false;
    const size_t colon = out.find("): ", at);
    return colon != std::string::npos &&
           std::sscanf(out.c_str() + colon + 3, "%lf before, %lf after", &before, &after) == 2;
}

}  // namespace

// A known warp of a photo: /AUTO 12 /K makes the frames an interactive run makes with the same
// even mesh loaded, M and "Kivo!"; the figure says the match helped; Ctrl+Z takes the match back.
TEST(AutoMeshSession, AutoUnderKMakesTheFramesOfMatchAndKivoOnTheScreen) {
    if (!FlowModule())
        GTEST_SKIP() << "the optical flow module (libopencv-video-dev) or skimage's photos "
                        "(python3-skimage) are missing";
    const int w = 320, h = 240;
    const KnownWarp pair = MakeKnownWarp("astronaut", w, h);
    const std::string shell = MakeTempDir(), window = MakeTempDir();
    for (const std::string& dir : {shell, window}) {
        ASSERT_TRUE(WritePlainTga(pair.beforeColour, dir + "/before.tga"));
        ASSERT_TRUE(WritePlainTga(pair.afterColour, dir + "/after.tga"));
    }
    const Mesh even = EvenMesh(12, w, h);
    image_test::WriteFile(window + "/even.msh", EncodeMeshFile(w, h, even, even));

    ProcessOptions k;
    k.headless = false;
    k.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
    k.workDir = shell;
    k.args = {"before.tga", "after.tga", "/auto", "12", "/N", "4", "/K"};
    const ProcessResult unattended = RunTarvik(k);
    ASSERT_EQ(unattended.exitCode, 0) << unattended.out << unattended.err;
    EXPECT_NE(unattended.out.find("Mesh 2 matched to mesh 1"), std::string::npos) << unattended.out;
    double before = 0, after = 0;
    ASSERT_TRUE(Figures(unattended.out, before, after)) << unattended.out;
    EXPECT_GT(after, before + 0.05) << unattended.out;
    // The figure is said again at the end, after the frames.
    EXPECT_GT(unattended.out.rfind("Halfway SSIM"), unattended.out.find("frames written"));

    ProcessOptions o;
    o.workDir = window;
    o.args = {"before.tga", "after.tga", "/640", "/M", "even.msh", "/N", "4"};
    o.script = std::string("move 320 240\nkey m\nkey Enter\n") + Save("MATCHED") + kKivo +
               "key Ctrl+Z\n" + Save("UNDONE") + kQuit;
    const ProcessResult interactive = RunTarvik(o);
    ASSERT_EQ(interactive.exitCode, 0) << interactive.out << interactive.err;
    for (int f = 1; f <= 4; ++f) {
        EXPECT_GT(Frame(shell, f).size(), 18u) << f;
        EXPECT_TRUE(Frame(shell, f) == Frame(window, f)) << "frame " << f;
    }
    EXPECT_NE(Bytes(window + "/MATCHED.msh"), Bytes(window + "/even.msh"));
    EXPECT_EQ(Bytes(window + "/UNDONE.msh"), Bytes(window + "/even.msh")) << "one undo step";
    fs::remove_all(shell);
    fs::remove_all(window);
}

// The bundled face and cat: /AUTO under /K ends with its message and exit code 10 before any
// frame; on the screen M shows the box and leaves the meshes, the screen and the history as
// they were.
TEST(AutoMeshSession, TheFaceAndTheCatAreRefusedAndNothingChanges) {
    if (!FlowModule()) GTEST_SKIP() << "the optical flow module (libopencv-video-dev) is missing";
    const std::string shell = MakeTempDir();
    ProcessOptions k;
    k.headless = false;
    k.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
    k.workDir = shell;
    k.args = {SourcePath("samples/FACE.TGA"), SourcePath("samples/CAT.TGA"), "/AUTO", "8", "/K"};
    const ProcessResult refused = RunTarvik(k);
    EXPECT_EQ(refused.exitCode, kExitNoAutoMesh) << refused.out << refused.err;
    EXPECT_NE(refused.err.find("do not match well enough"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(shell + "/KIVO0001.tga"));
    fs::remove_all(shell);

    // /AUTO 6 on the screen: refused at start-up, the even mesh stays (saved as A). New is one
    // step; M is refused; Ctrl+Z then takes back New, not a step of the refusal.
    std::string dir;
    const std::string script = std::string("move 320 240\n") + "shot start.png\nkey Enter\n" +
                               Save("A") +
                               "click 160 359\nkey y\nmove 320 240\nwait 2\nshot before.png\n" +
                               "key m\nshot box.png\nkey Enter\nwait 2\nshot after.png\n" +
                               Save("B") + "key Ctrl+Z\n" + Save("C") + kQuit;
    const ProcessResult r = RunSession(script, {"/640", "/AUTO", "6"}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_TRUE(LoadShot(dir + "/before.png") == LoadShot(dir + "/after.png"));
    EXPECT_FALSE(LoadShot(dir + "/before.png") == LoadShot(dir + "/box.png"));
    EXPECT_FALSE(LoadShot(dir + "/start.png") == LoadShot(dir + "/before.png"));
    MeshFileContents a, b;
    const std::string aBytes = Bytes(dir + "/A.msh"), bBytes = Bytes(dir + "/B.msh");
    ASSERT_EQ(DecodeMeshFile(reinterpret_cast<const uint8_t*>(aBytes.data()), aBytes.size(), a),
              MeshFileStatus::Ok);
    ASSERT_EQ(DecodeMeshFile(reinterpret_cast<const uint8_t*>(bBytes.data()), bBytes.size(), b),
              MeshFileStatus::Ok);
    EXPECT_EQ(a.mesh1.rows, 6);
    EXPECT_EQ(b.mesh1.rows, 2) << "New, then the refused match";
    EXPECT_EQ(Bytes(dir + "/C.msh"), aBytes) << "the undo took back New";
    fs::remove_all(dir);
}

// F on the screen with too few placed points says what it needs and changes nothing.
TEST(AutoMeshSession, FillWithoutAnchorsSaysWhatItNeeds) {
    std::string dir;
    const std::string script =
        std::string("move 320 240\n") + Save("A") + "move 320 240\nwait 2\nshot before.png\n" +
        "key f\nshot box.png\nkey Enter\nwait 2\nshot after.png\n" + Save("B") + kQuit;
    const ProcessResult r = RunSession(script, {"/640"}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_TRUE(LoadShot(dir + "/before.png") == LoadShot(dir + "/after.png"));
    EXPECT_FALSE(LoadShot(dir + "/before.png") == LoadShot(dir + "/box.png"));
    EXPECT_EQ(Bytes(dir + "/A.msh"), Bytes(dir + "/B.msh"));
    fs::remove_all(dir);
}

// F on the screen: three points of an even 5 x 5 mesh 2 nudged by (2, 1) fill the rest with the
// same shift (border points along their border, corners held), in one step that Ctrl+Z undoes.
TEST(AutoMeshSession, FillMovesTheRestWithThePlacedPoints) {
    if (!FlowModule()) GTEST_SKIP() << "the optical flow module (libopencv-video-dev) is missing";
    // /AUTO 5 on the face and cat is refused at start-up and leaves the even mesh: lines every
    // 80 x 50 working pixels, 75 layout units apart in the right panel from (330, 10).
    std::string nudges;
    for (auto [r, c] : {std::pair{1, 1}, std::pair{1, 3}, std::pair{3, 2}})
        nudges += "click " + std::to_string(330 + 75 * c) + " " + std::to_string(10 + 75 * r) +
                  "\nkey Right\nkey Right\nkey Down\n";
    std::string dir;
    const std::string script = std::string("move 320 240\nkey Enter\n") + nudges + Save("PLACED") +
                               "key f\nkey Enter\n" + Save("FILLED") + "key Ctrl+Z\n" +
                               Save("UNDONE") + kQuit;
    const ProcessResult r = RunSession(script, {"/640", "/AUTO", "5", "/HANDLES"}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const std::string placedBytes = Bytes(dir + "/PLACED.msh");
    const std::string filledBytes = Bytes(dir + "/FILLED.msh");
    MeshFileContents placed, filled;
    ASSERT_EQ(DecodeMeshFile(reinterpret_cast<const uint8_t*>(placedBytes.data()),
                             placedBytes.size(), placed),
              MeshFileStatus::Ok);
    ASSERT_EQ(DecodeMeshFile(reinterpret_cast<const uint8_t*>(filledBytes.data()),
                             filledBytes.size(), filled),
              MeshFileStatus::Ok);
    ASSERT_EQ(filled.mesh1.rows, 5);
    int moved = 0;
    for (int k = 0; k < 25; ++k)
        moved += placed.mesh2.points[k].x != placed.mesh1.points[k].x ? 1 : 0;
    EXPECT_EQ(moved, 3) << "the nudges placed three points";
    for (int row = 0; row < 5; ++row) {
        for (int col = 0; col < 5; ++col) {
            const MeshPoint p = filled.mesh1.points[row * 5 + col];
            const MeshPoint q = filled.mesh2.points[row * 5 + col];
            EXPECT_EQ(q.x, col == 0 || col == 4 ? p.x : p.x + 2) << row << "," << col;
            EXPECT_EQ(q.y, row == 0 || row == 4 ? p.y : p.y + 1) << row << "," << col;
        }
    }
    EXPECT_EQ(Bytes(dir + "/UNDONE.msh"), placedBytes) << "the fill is one step";
    fs::remove_all(dir);
}
