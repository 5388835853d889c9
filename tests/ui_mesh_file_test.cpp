// Writing and reading mesh files inside the program: the screen, the meshes and the history
// after every outcome.
#include <cstring>
#include <filesystem>
#include <fstream>

#include "image_test_support.h"
#include "tests/ui_screen_fixture.h"
#include "ui/mesh_file.h"
#include "ui/warp_display.h"

using namespace screen_test;
namespace fs = std::filesystem;

namespace {

// A missing file gives an empty vector; the stream iterators copy raw bytes and skip no white
// space.
std::vector<uint8_t> Bytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)),
                                std::istreambuf_iterator<char>());
}

// Opening truncates, so a path used in one mode is written afresh in the next.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// The pointer is moved away before it is first shown here. It stays shown on return, so a test
// that redraws the screen hides it first and shows it again afterwards.
void SetUpMainScreen(const char* word) {
    SetUpScreen(word);
    pointer.x = pointer.y = 2000;  // drawn off the screen: the pointer leaves no trace
    DrawMainScreen();
    ShowPointer();
}

// Compares whole Mesh objects, so points beyond rows x cols count as well; the history is not
// compared.
bool SameMeshes(const MeshSet& a, const MeshSet& b) {
    return std::memcmp(&a.mesh1, &b.mesh1, sizeof(Mesh)) == 0 &&
           std::memcmp(&a.mesh2, &b.mesh2, sizeof(Mesh)) == 0;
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

        // The directory does not exist, so the file cannot be created; the snapshot was taken
        // before both writes and must still match.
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
        // Points are stored row by row: with 2 columns, points[3] is row 1, column 1. The file's
        // 640 x 400 is scaled to 320 x 200 on loading, so its y of 250 becomes 125.
        fa.rows = fb.rows = 3;
        fa.cols = fb.cols = 2;
        const MeshPoint pa[6] = {{0, 0}, {640, 0}, {0, 150}, {640, 250}, {0, 400}, {640, 400}};
        const MeshPoint pb[6] = {{0, 0}, {640, 0}, {0, 301}, {640, 99}, {0, 400}, {640, 400}};
        std::copy(pa, pa + 6, fa.points);
        std::copy(pb, pb + 6, fb.points);
        std::string path = dir / (std::string("L") + m.name + ".msh");
        WriteBytes(path, EncodeMeshFile(640, 400, fa, fb));
        // Recognisable values, since a load that cleared or rewrote the history would change them.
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
        // Taken before the full redraw, which then serves as the reference for what the load alone
        // has drawn.
        std::vector<uint8_t> loaded = ScreenIndexes();
        HidePointer();
        DrawMainScreen();
        ShowPointer();
        EXPECT_EQ(FirstDifference(loaded, ScreenIndexes()), "")
            << m.name << ": the old overlays are erased";
    }
}

TEST(MeshFile, DamagedOrMissingFilesChangeNothing) {
    image_test::TempDir dir;
    Mesh corners;
    corners.points[1] = {320, 0};
    corners.points[2] = {0, 200};
    corners.points[3] = {320, 200};
    const std::vector<uint8_t> sound = EncodeMeshFile(320, 200, corners, corners);
    // Overwrites one 16-bit value, low byte first, in a copy of the sound file; -200 becomes the
    // bytes 38 and FF in hex. The header holds the width at 0, height at 2, rows at 4 and columns
    // at 6, and 8 bytes follow for each point of the pair of meshes.
    auto with = [&](size_t at, int v) {
        std::vector<uint8_t> b = sound;
        b[at] = static_cast<uint8_t>(v & 0xFF);
        b[at + 1] = static_cast<uint8_t>(v >> 8 & 0xFF);
        return b;
    };
    std::vector<uint8_t> tooLong = sound;
    tooLong.push_back(0);
    // 51 x 50 points, all at (0, 0).
    std::vector<uint8_t> big = EncodeMeshFile(320, 200, Mesh{}, Mesh{});
    big[4] = 51;
    big[6] = 50;
    // The length fits 51 x 50 points exactly, so the file is refused for its point count and not
    // for its size.
    big.resize(8 + 8 * 2550, 0);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        bool exists;
    } cases[] = {
        {"short", std::vector<uint8_t>(sound.begin(), sound.end() - 2), true},
        {"rows 1", with(4, 1), true},
        {"2550 points", big, true},
        {"zero width", with(0, 0), true},
        {"negative height", with(2, -200), true},
        {"too long", tooLong, true},
        {"a point outside", with(8 + 8 * 3 + 4, 321), true},
        {"missing", {}, false},
    };
    for (const ModeCase& m : {kModes[0], kModes[3]}) {
        SetUpMainScreen(m.word);
        std::vector<uint8_t> screen = ScreenIndexes();
        MeshSet before = meshSet;
        std::string soundPath = dir / "sound.msh";
        WriteBytes(soundPath, sound);
        MeshFileContents ignored;
        bool opened = false;
        // If the sound file itself were refused, each case would return -1 without showing
        // anything about its own damage.
        ASSERT_EQ(LoadMeshFileContents(soundPath, ignored, opened), MeshFileStatus::Ok)
            << "the base of the table";
        for (const auto& c : cases) {
            std::string path = dir / (std::string(c.name) + ".msh");
            if (c.exists) WriteBytes(path, c.bytes);
            EXPECT_EQ(ReadMeshFile(path), -1) << m.name << " " << c.name;
            EXPECT_TRUE(SameMeshes(meshSet, before)) << m.name << " " << c.name;
            EXPECT_EQ(FirstDifference(ScreenIndexes(), screen), "") << m.name << " " << c.name;
        }
    }
}

// In warp mode the right panel shows the first image warped toward mesh2: a load re-warps it.
TEST(MeshFile, LoadInWarpModeRefreshesTheWarpedView) {
    image_test::TempDir dir;
    SetUpMainScreen("/640");
    settings.warpMode = 1;
    // The warp comes before the redraw, which shows its result; the stale snapshot then holds the
    // warped view for the old meshes.
    WarpDisplayImage();
    HidePointer();
    DrawMainScreen();
    ShowPointer();
    std::vector<uint8_t> stale = ScreenIndexes();
    // Both start from mesh1 and differ only in point 7, which with 5 columns is row 1, column 2.
    Mesh a = meshSet.mesh1, b = meshSet.mesh1;
    b.points[7] = {40, 120};  // an interior point of the 4 x 5 mesh moved far
    std::string path = dir / "W.msh";
    WriteBytes(path, EncodeMeshFile(320, 200, a, b));
    ASSERT_EQ(ReadMeshFile(path), 0);
    std::vector<uint8_t> loaded = ScreenIndexes();
    HidePointer();
    WarpDisplayImage();
    DrawMainScreen();
    ShowPointer();
    EXPECT_EQ(FirstDifference(loaded, ScreenIndexes()), "");
    // Shows that the moved point is visible at all; otherwise the match above could hold for a
    // view that never changed.
    EXPECT_NE(FirstDifference(loaded, stale), "");
}
