// Saving and loading meshes in the running program; the files read back by an independent
// reader (Python's struct).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "session_support.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> k640 = {"/640"};
const char* kQuit = "click 100 384\nkey y\n";
// A column at image x 160 and a row at image y 100 (layout 160 of the left panel).
const char* kThreeByThree = "move 320 240\nclick 160 5 right\nclick 5 160 right\n";
// The right mesh's interior point from layout (480, 160) to (520, 200).
const char* kDragRight = "move 480 160\npress left\nmove 520 200\nwait 1\nrelease\n";
const char* kOopsYes = "click 25 455\nkey y\n";

std::string Save(const std::string& name) {
    return "click 97 355\nclick 370 200\ntype " + name + "\nkey Enter\n";
}
// Load dialog: the file in row i of the list, opened by a second click.
std::string Load(int row) {
    std::string click = "click 328 " + std::to_string(190 + 18 * row) + "\n";
    return "click 20 355\n" + click + click;
}

struct MeshFile {
    bool ok = false;
    std::string error;
    int width = 0, height = 0, rows = 0, cols = 0;
    std::vector<std::array<int, 4>> points;  // mesh1 x, y, mesh2 x, y
};

// The file as Python's struct reads it: little-endian signed 16-bit fields, exactly 8 + 8 r c
// bytes.
MeshFile ReadWithPython(const std::string& path) {
    std::string dir = MakeTempDir();
    WriteTextFile(dir + "/read.py",
                  "import struct, sys\n"
                  "b = open(sys.argv[1], 'rb').read()\n"
                  "w, h, r, c = struct.unpack_from('<4h', b, 0)\n"
                  "if len(b) != 8 + 8 * r * c: print('size', len(b)); sys.exit(0)\n"
                  "print('ok', w, h, r, c)\n"
                  "for k in range(r * c): print(*struct.unpack_from('<4h', b, 8 + 8 * k))\n");
    std::string command = "/usr/bin/python3 " + dir + "/read.py " + path + " 2>&1";
    MeshFile m;
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return m;
    char word[16] = {};
    if (std::fscanf(p, "%15s", word) == 1 && std::string(word) == "ok" &&
        std::fscanf(p, "%d %d %d %d", &m.width, &m.height, &m.rows, &m.cols) == 4) {
        std::array<int, 4> q{};
        while (std::fscanf(p, "%d %d %d %d", &q[0], &q[1], &q[2], &q[3]) == 4)
            m.points.push_back(q);
        m.ok = static_cast<int>(m.points.size()) == m.rows * m.cols;
    } else {
        m.error = word;
    }
    pclose(p);
    return m;
}

std::string Bytes(const std::string& path) {
    return fs::exists(path) ? ReadWholeFile(path) : "(missing)";
}

}  // namespace

TEST(SessionMeshFile, SavedFileIsTheLayoutAnIndependentReaderExpects) {
    std::string dir;
    ProcessResult r = RunSession(
        "move 320 240\n" + Save("plain") + kThreeByThree + kDragRight + Save("moved") + kQuit, k640,
        dir);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(fs::file_size(dir + "/PLAIN.msh"), 40u) << "the 2 x 2 default mesh";
    MeshFile plain = ReadWithPython(dir + "/PLAIN.msh");
    ASSERT_TRUE(plain.ok) << plain.error;
    EXPECT_EQ(plain.points,
              (std::vector<std::array<int, 4>>{
                  {0, 0, 0, 0}, {320, 0, 320, 0}, {0, 200, 0, 200}, {320, 200, 320, 200}}));

    MeshFile m = ReadWithPython(dir + "/MOVED.msh");
    ASSERT_TRUE(m.ok) << m.error;
    EXPECT_EQ(m.width, 320);
    EXPECT_EQ(m.height, 200);
    ASSERT_EQ(m.rows, 3);
    ASSERT_EQ(m.cols, 3);
    // Row by row: the lines at 160 and 100 in both meshes, the right mesh's interior point moved
    // to image (trunc(190 x 320 / 300), trunc(190 x 200 / 300)).
    const int xs[3] = {0, 160, 320}, ys[3] = {0, 100, 200};
    for (int rr = 0; rr < 3; ++rr)
        for (int c = 0; c < 3; ++c) {
            std::array<int, 4> expected = {xs[c], ys[rr], xs[c], ys[rr]};
            if (rr == 1 && c == 1) expected = {160, 100, 202, 126};
            EXPECT_EQ(m.points[rr * 3 + c], expected) << "point " << rr << "," << c;
        }
}

TEST(SessionMeshFile, LoadAtTheSameSizeKeepsMeshesAndHistoryAtHalfSizeHalves) {
    std::string dir;
    // Saved, loaded and saved again; then "Oops!" takes back the row inserted before the load.
    ProcessResult r = RunSession(std::string(kThreeByThree) + kDragRight + Save("a") + Load(0) +
                                     Save("b") + kOopsYes + Save("c") + kQuit,
                                 k640, dir);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(Bytes(dir + "/A.msh"), Bytes(dir + "/B.msh"))
        << "loaded at the same size, saved again";
    MeshFile a = ReadWithPython(dir + "/A.msh"), c = ReadWithPython(dir + "/C.msh");
    ASSERT_TRUE(a.ok && c.ok);
    ASSERT_EQ(c.rows, 2) << "the history survived the load";
    ASSERT_EQ(c.cols, 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(c.points[k], a.points[k]) << k;
        EXPECT_EQ(c.points[3 + k], a.points[6 + k]) << k;
    }

    std::string half = MakeTempDir();
    fs::copy_file(dir + "/A.msh", half + "/A.msh");
    ProcessOptions o;
    o.workDir = half;
    o.args = {SourcePath("samples/FACE.TGA"),
              SourcePath("samples/CAT.TGA"),
              "/640",
              "/RX",
              "160",
              "/RY",
              "100"};
    o.script = "move 320 240\n" + Load(0) + Save("h") + kQuit;
    r = RunTarvik(o);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    MeshFile h = ReadWithPython(half + "/H.msh");
    ASSERT_TRUE(h.ok) << h.error;
    EXPECT_EQ(h.width, 160);
    EXPECT_EQ(h.height, 100);
    ASSERT_EQ(h.points.size(), a.points.size());
    for (size_t k = 0; k < a.points.size(); ++k)
        for (int f = 0; f < 4; ++f)
            EXPECT_EQ(h.points[k][f], a.points[k][f] / 2) << "point " << k << " field " << f;
}

TEST(SessionMeshFile, OopsAfterLoadingFewerLinesTouchesNoMissingLine) {
    std::string dir;
    ProcessResult r = RunSession(
        "move 320 240\n" + Save("d") +
            "click 60 5 right\nclick 120 5 right\nclick 200 5 right\nclick 5 100 right\n" +
            Load(0) + kOopsYes + kOopsYes + kOopsYes + kOopsYes + Save("e") +
            // the history is empty now: no prompt, so the quit click comes next
            "click 25 455\n" + kQuit,
        k640, dir);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(fs::file_size(dir + "/E.msh"), 40u);
    EXPECT_EQ(Bytes(dir + "/E.msh"), Bytes(dir + "/D.msh"))
        << "the loaded 2 x 2 mesh is left whole";
}

namespace {

// Runs the program in its own user and mount namespace with a small tmpfs at DIR/t holding
// M.msh, made read-only or filled up first; the tmpfs's files are copied to DIR/out at the end.
// False when the namespace or the mount cannot be had (the caller skips).
bool RunOnTmpfs(const std::string& dir, const std::string& prepare, const std::string& script,
                ProcessResult& r, const std::string& earlier) {
    fs::create_directories(dir + "/t");
    fs::create_directories(dir + "/out");
    WriteTextFile(dir + "/earlier.msh", earlier);
    std::string exe = TARVIK_EXE;
    std::string shell =
        "set -e; mount -t tmpfs -o size=64k tarvik_test t; cp earlier.msh t/M.msh; " + prepare +
        "; set +e; '" + exe + "' '" + SourcePath("samples/FACE.TGA") + "' '" +
        SourcePath("samples/CAT.TGA") + "' /640; rc=$?; cp -a t/. out/; exit $rc";
    ProcessOptions o;
    o.workDir = dir;
    o.executable = "/usr/bin/unshare";
    o.args = {"--user", "--map-root-user", "--mount", "/bin/sh", "-c", shell};
    o.script = script;
    ProcessResult probe;
    {
        ProcessOptions p;
        p.workDir = MakeTempDir();
        p.executable = "/usr/bin/unshare";
        p.args = {"--user",  "--map-root-user",
                  "--mount", "/bin/sh",
                  "-c",      "mkdir t && mount -t tmpfs -o size=64k x t"};
        probe = RunTarvik(p);
    }
    if (probe.exitCode != 0) return false;
    r = RunTarvik(o);
    return true;
}

}  // namespace

TEST(SessionMeshFile, ASaveThatCannotBeWrittenKeepsTheEarlierFile) {
    const std::string earlier =
        std::string("\x40\x01\xC8\x00\x02\x00\x02\x00", 8) + std::string(32, '\0');
    const struct {
        const char* name;
        const char* prepare;
    } cases[] = {
        // "Could not open file!": no new file can be made there.
        {"a read-only directory", "mount -o remount,ro t"},
        // "Could not write file!": the new file is made, its bytes do not fit.
        {"a full disk", "dd if=/dev/zero of=t/fill bs=1k 2>/dev/null || true"},
    };
    std::vector<Screen> boxes;
    for (const auto& c : cases) {
        std::string dir = MakeTempDir();
        // Into t (row 2 after ".." and "out"), Okay, name M, the box, any key; the box is shot.
        std::string script =
            "move 320 240\nclick 97 355\nclick 243 226\nclick 243 226\nclick 370 200\ntype m\n"
            "key Enter\nwait 1\nshot box.png\nkey Space\nwait 1\nshot after.png\n" +
            std::string(kQuit);
        ProcessResult r;
        if (!RunOnTmpfs(dir, c.prepare, script, r, earlier))
            GTEST_SKIP() << "no user namespace or tmpfs mount here";
        ASSERT_EQ(r.exitCode, 0) << c.name << "\n" << r.out << r.err;
        EXPECT_EQ(ReadWholeFile(dir + "/out/M.msh"), earlier) << c.name;
        int others = 0;
        for (const auto& e : fs::directory_iterator(dir + "/out"))
            others += e.path().filename() != "M.msh" && e.path().filename() != "fill" ? 1 : 0;
        EXPECT_EQ(others, 0) << c.name << ": no half-written file is left";
        Screen box = LoadShot(dir + "/box.png"), after = LoadShot(dir + "/after.png");
        EXPECT_FALSE(box == after) << c.name << ": a box was shown";
        boxes.push_back(box);
    }
    int differ = 0;
    for (int y = 150; y <= 173; ++y)
        for (int x = 120; x <= 495; ++x) differ += boxes[0].At(x, y) != boxes[1].At(x, y) ? 1 : 0;
    EXPECT_GT(differ, 0) << "each failure says its own text";
}
