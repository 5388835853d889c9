// Writing and reading mesh files inside the program: the screen, the meshes and the history
// after every outcome.
#include "ui/mesh_file.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "image_test_support.h"
#include "tests/ui_screen_fixture.h"

using namespace screen_test;
namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> Bytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void SetUpMainScreen(const char* word) {
    SetUpScreen(word);
    pointer.x = pointer.y = 2000;  // drawn off the screen: the pointer leaves no trace
    DrawMainScreen();
    ShowPointer();
}

bool SameMeshes(const MeshSet& a, const MeshSet& b) {
    return std::memcmp(&a.mesh1, &b.mesh1, sizeof(Mesh)) == 0 && std::memcmp(&a.mesh2, &b.mesh2, sizeof(Mesh)) == 0;
}

}  // namespace

TEST(MeshFile, WrittenFileHoldsBothMeshesAndAFailedWriteLeavesNoTrace) {
    image_test::TempDir dir;
    for (const ModeCase& m : kModes) {
        SetUpMainScreen(m.word);
        std::vector<uint8_t> screen = ScreenIndexes();
        std::string path = dir / (std::string("M") + m.name + ".msh");
        ASSERT_EQ(WriteMeshFile(path), 0) << m.name;
        EXPECT_EQ(Bytes(path), EncodeMeshFile(320, 200, meshSet.mesh1, meshSet.mesh2)) << m.name;
        EXPECT_EQ(FirstDifference(ScreenIndexes(), screen), "") << m.name;

        EXPECT_EQ(WriteMeshFile(dir / "nowhere/X.msh"), -1) << m.name;
        EXPECT_EQ(FirstDifference(ScreenIndexes(), screen), "") << m.name << ": the box is gone";
    }
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir.str())) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 4) << "one file per mode and no left-over temporary file";
}

TEST(MeshFile, LoadReplacesBothMeshesKeepsTheHistoryAndRedrawsTheOverlays) {
    image_test::TempDir dir;
    for (const ModeCase& m : kModes) {
        SetUpMainScreen(m.word);
        // A file of other rows and columns at twice the working size.
        Mesh fa, fb;
        fa.rows = fb.rows = 3;
        fa.cols = fb.cols = 2;
        const MeshPoint pa[6] = {{0, 0}, {640, 0}, {0, 150}, {640, 250}, {0, 400}, {640, 400}};
        const MeshPoint pb[6] = {{0, 0}, {640, 0}, {0, 301}, {640, 99}, {0, 400}, {640, 400}};
        std::copy(pa, pa + 6, fa.points);
        std::copy(pb, pb + 6, fb.points);
        std::string path = dir / (std::string("L") + m.name + ".msh");
        WriteBytes(path, EncodeMeshFile(640, 400, fa, fb));
        meshSet.history.top = 0;
        meshSet.history.kind[0] = 1;
        meshSet.history.index[0] = 2;
        ASSERT_EQ(ReadMeshFile(path), 0) << m.name;
        EXPECT_EQ(meshSet.mesh1.rows, 3) << m.name;
        EXPECT_EQ(meshSet.mesh2.cols, 2) << m.name;
        EXPECT_EQ(meshSet.mesh1.points[3].y, 125) << m.name;
        EXPECT_EQ(meshSet.mesh2.points[2].y, 150) << m.name << ": 301 halved, truncated";
        EXPECT_EQ(meshSet.mesh2.points[5].x, 320) << m.name;
        EXPECT_EQ(meshSet.history.top, 0) << m.name;
        EXPECT_EQ(meshSet.history.index[0], 2) << m.name;
        std::vector<uint8_t> loaded = ScreenIndexes();
        HidePointer();
        DrawMainScreen();
        ShowPointer();
        EXPECT_EQ(FirstDifference(loaded, ScreenIndexes()), "") << m.name << ": the old overlays are erased";
    }
}

TEST(MeshFile, DamagedOrMissingFilesChangeNothing) {
    image_test::TempDir dir;
    std::vector<uint8_t> sound = EncodeMeshFile(320, 200, Mesh{}, Mesh{});
    std::vector<uint8_t> shortFile(sound.begin(), sound.end() - 2);
    std::vector<uint8_t> zeroWidth = sound;
    zeroWidth[0] = zeroWidth[1] = 0;
    const struct {
        const char* name;
        const std::vector<uint8_t>* bytes;  // nullptr: no such file
    } cases[] = {{"short", &shortFile}, {"zero width", &zeroWidth}, {"missing", nullptr}};
    for (const ModeCase& m : {kModes[0], kModes[3]}) {
        SetUpMainScreen(m.word);
        std::vector<uint8_t> screen = ScreenIndexes();
        MeshSet before = meshSet;
        for (const auto& c : cases) {
            std::string path = dir / (std::string(c.name) + ".msh");
            if (c.bytes != nullptr) WriteBytes(path, *c.bytes);
            EXPECT_EQ(ReadMeshFile(path), -1) << m.name << " " << c.name;
            EXPECT_TRUE(SameMeshes(meshSet, before)) << m.name << " " << c.name;
            EXPECT_EQ(FirstDifference(ScreenIndexes(), screen), "") << m.name << " " << c.name;
        }
    }
}
