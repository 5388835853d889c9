#include <gtest/gtest.h>

#include <filesystem>

#include "mesh/mesh_file_format.h"
#include "tests/image_test_support.h"
#include "tests/process_runner.h"

namespace {

namespace fs = std::filesystem;

// A 4 x 4 mesh pair made at twice the samples' size, so loading it scales every point; the
// inner points move differently in the two meshes.
std::vector<uint8_t> SampleMeshFile() {
    Mesh m1, m2;
    m1.rows = m2.rows = 4;
    m1.cols = m2.cols = 4;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            MeshPoint p{static_cast<int16_t>(c * 640 / 3), static_cast<int16_t>(r * 400 / 3)};
            m1.points[r * 4 + c] = p;
            m2.points[r * 4 + c] = p;
            if (r > 0 && r < 3 && c > 0 && c < 3) {
                m1.points[r * 4 + c].x = static_cast<int16_t>(p.x + 37 * (c == 1 ? 1 : -1));
                m1.points[r * 4 + c].y = static_cast<int16_t>(p.y + 21);
                m2.points[r * 4 + c].x = static_cast<int16_t>(p.x - 25);
                m2.points[r * 4 + c].y = static_cast<int16_t>(p.y - 31 * (r == 1 ? 1 : -1));
            }
        }
    }
    return EncodeMeshFile(640, 400, m1, m2);
}

std::string Sample(const char* name) {
    return SourcePath(std::string("samples/") + name);
}

// A render from the shell: no TARVIK_VIDEO, no display, no script.
ProcessResult RenderAtOnce(const std::string& dir, std::vector<std::string> words) {
    ProcessOptions o;
    o.headless = false;
    o.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
    o.workDir = dir;
    o.args = {Sample("FACE.TGA"), Sample("CAT.TGA")};
    o.args.insert(o.args.end(), words.begin(), words.end());
    return RunTarvik(o);
}

std::string Frame(const std::string& dir, int k) {
    char name[32];
    std::snprintf(name, sizeof name, "/KIVO%04d.tga", k);
    return ReadWholeFile(dir + name);
}

int FfprobeFrames(const std::string& path, std::string* size) {
    std::string out = path + ".probe";
    image_test::Shell(
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
        "stream=nb_read_frames,width,height -of csv=p=0 " +
        image_test::Quote(path) + " >" + image_test::Quote(out) + " 2>&1");
    std::string text = ReadWholeFile(out);
    // "width,height,frames"
    size_t a = text.find(','), b = text.rfind(',');
    if (a == std::string::npos || a == b) return -1;
    *size = text.substr(0, a) + "x" + text.substr(a + 1, b - a - 1);
    return std::atoi(text.c_str() + b + 1);
}

}  // namespace

// "/M /N /K /MP4" renders the samples from a mesh file with no display and no TARVIK_VIDEO, and
// its frames are byte for byte those of the interactive "Kivo!" with that mesh, in morph, warp
// and spline runs.
TEST(RenderAtOnce, MatchesTheInteractiveKivoWithTheSameMesh) {
    const std::vector<uint8_t> mesh = SampleMeshFile();
    struct Case {
        const char* name;
        std::vector<std::string> words;
        const char* caption;
    } cases[] = {
        {"morph", {}, "Morphing frame 5 of 5"},
        {"warp", {"/w"}, "Warping frame 5 of 5"},
        {"spline", {"/S"}, "Morphing frame 5 of 5"},
    };
    for (const Case& c : cases) {
        std::string shell = MakeTempDir(), window = MakeTempDir();
        image_test::WriteFile(shell + "/faces.msh", mesh);
        image_test::WriteFile(window + "/faces.msh", mesh);

        std::vector<std::string> words = {"/M", "faces.msh", "/N", "5", "/K", "/MP4"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        ProcessResult unattended = RenderAtOnce(shell, words);
        ASSERT_EQ(unattended.exitCode, 0) << c.name << "\n" << unattended.out << unattended.err;
        EXPECT_NE(unattended.out.find(c.caption), std::string::npos) << c.name << unattended.out;
        EXPECT_NE(unattended.out.find("Encoding frame 5 of 5"), std::string::npos) << c.name;
        EXPECT_EQ(unattended.out.find("Press any key"), std::string::npos) << c.name;
        std::string size;
        EXPECT_EQ(FfprobeFrames(shell + "/KIVO.mp4", &size), 5) << c.name;
        EXPECT_EQ(size, "320x200") << c.name;

        // The same by hand: the mesh given at start-up, "Kivo!" clicked, then "Quit".
        ProcessOptions o;
        o.workDir = window;
        o.args = {Sample("FACE.TGA"), Sample("CAT.TGA"), "/640", "/M", "faces.msh", "/N", "5"};
        o.args.insert(o.args.end(), c.words.begin(), c.words.end());
        o.args.push_back("/gif");  // the graphics-mode run makes its video too
        o.script = "move 320 240\nclick 30 384\nwait 20\nclick 100 384\nkey y\n";
        ProcessResult interactive = RunTarvik(o);
        ASSERT_EQ(interactive.exitCode, 0) << c.name << "\n" << interactive.out << interactive.err;
        EXPECT_EQ(FfprobeFrames(window + "/KIVO.gif", &size), 5) << c.name;
        EXPECT_EQ(size, "320x200") << c.name;

        for (int k = 1; k <= 5; ++k) {
            const std::string frame = Frame(shell, k);
            EXPECT_GT(frame.size(), 18u) << c.name << " frame " << k;
            EXPECT_TRUE(frame == Frame(window, k)) << c.name << " frame " << k;
        }
        EXPECT_FALSE(fs::exists(shell + "/KIVO0006.tga")) << c.name;
        if (std::string(c.name) == "morph") {
            // The mesh made a difference: the default mesh gives another middle frame.
            std::string plain = MakeTempDir();
            ASSERT_EQ(RenderAtOnce(plain, {"/N", "5", "/K"}).exitCode, 0);
            EXPECT_FALSE(Frame(plain, 3) == Frame(shell, 3));
            EXPECT_TRUE(Frame(plain, 1).size() > 18u);
            fs::remove_all(plain);
        }
        fs::remove_all(shell);
        fs::remove_all(window);
    }
}

// The default mesh saved at one working size and loaded at another is the default mesh of that
// size: the frames equal those made without the file, and no column or row is left black.
TEST(RenderAtOnce, AMeshFromAnotherSizeWarpsUpToTheBorder) {
    const struct { int w0, h0, W, H; } cases[] = {{320, 200, 97, 61}, {1000, 625, 640, 400}};
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.w0) + "x" + std::to_string(c.h0) + " at " +
                                 std::to_string(c.W) + "x" + std::to_string(c.H);
        Mesh m;
        m.rows = m.cols = 2;
        m.points[0] = {0, 0};
        m.points[1] = {static_cast<int16_t>(c.w0), 0};
        m.points[2] = {0, static_cast<int16_t>(c.h0)};
        m.points[3] = {static_cast<int16_t>(c.w0), static_cast<int16_t>(c.h0)};
        std::string loaded = MakeTempDir(), plain = MakeTempDir();
        image_test::WriteFile(loaded + "/m.msh", EncodeMeshFile(c.w0, c.h0, m, m));
        const std::vector<std::string> size = {
            "/RX", std::to_string(c.W), "/RY", std::to_string(c.H), "/N", "3", "/K", "/NORLE"};
        std::vector<std::string> withMesh = size;
        withMesh.insert(withMesh.end(), {"/M", "m.msh"});
        ASSERT_EQ(RenderAtOnce(loaded, withMesh).exitCode, 0) << name;
        ASSERT_EQ(RenderAtOnce(plain, size).exitCode, 0) << name;
        for (int k = 1; k <= 3; ++k) {
            const std::string frame = Frame(loaded, k);
            ASSERT_EQ(frame.size(), 18u + 3u * c.W * c.H + 26u) << name << " frame " << k;
            EXPECT_TRUE(frame == Frame(plain, k)) << name << " frame " << k;
            // Uncompressed pixels: every column and every row holds some picture.
            std::vector<bool> column(c.W, false), row(c.H, false);
            for (int y = 0; y < c.H; ++y)
                for (int x = 0; x < c.W; ++x)
                    for (int b = 0; b < 3; ++b)
                        if (frame[18 + 3 * (y * c.W + x) + b] != 0) column[x] = row[y] = true;
            for (int x = 0; x < c.W; ++x)
                EXPECT_TRUE(column[x]) << name << " frame " << k << " column " << x;
            for (int y = 0; y < c.H; ++y)
                EXPECT_TRUE(row[y]) << name << " frame " << k << " file row " << y;
        }
        fs::remove_all(loaded);
        fs::remove_all(plain);
    }
}

// The FLI conversion of an unattended render tells its progress on the terminal, as the video
// conversion does.
TEST(RenderAtOnce, FliConversionPrintsItsProgress) {
    std::string dir = MakeTempDir();
    ProcessResult r = RenderAtOnce(dir, {"/N", "2", "/K", "/F"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    for (const char* line : {"Counting colors in frame 1 of 2", "Counting colors in frame 2 of 2",
                             "Mapping colors in frame 1 of 2", "Mapping colors in frame 2 of 2"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    EXPECT_GT(ReadWholeFile(dir + "/KIVO.fli").size(), 128u);
    fs::remove_all(dir);
}

// Every failure of an unattended render ends with its message and a non-zero exit code; a
// video that cannot be written loses no frame.
TEST(RenderAtOnce, FailuresEndWithAMessageAndNonZero) {
    struct Case {
        const char* name;
        std::vector<std::string> words;
        const char* message;
        int frames;  // frames that must be there afterwards
    } cases[] = {
        {"missing mesh file", {"/M", "none.msh", "/K"}, "Cannot open mesh file none.msh\n", 0},
        {"short mesh file", {"/M", "short.msh", "/K"}, "short.msh is not a valid mesh file: ", 0},
        {"frame count 0",
         {"/N", "0", "/K"},
         "Invalid frame count /N 0: it must be from 1 to 9999.",
         0},
        {"frame count 10000", {"/N", "10000", "/K"}, "Invalid frame count /N 10000", 0},
        {"frame count abc",
         {"/N", "abc", "/K"},
         "Invalid frame count /N abc: it must be from 1 to 9999.",
         0},
        {"frame count 12x", {"/N", "12x", "/K"}, "Invalid frame count /N 12x", 0},
        {"frame count past a long",
         {"/N", "99999999999999999999", "/K"},
         "Invalid frame count /N 99999999999999999999",
         0},
        {"frame rate 25fps", {"/FPS", "25fps", "/K"}, "Invalid frame rate /FPS 25fps", 0},
        {"frame rate 61",
         {"/FPS", "61", "/K"},
         "Invalid frame rate /FPS 61: it must be from 1 to 60.",
         0},
        {"frame rate 0", {"/fps", "0", "/k"}, "Invalid frame rate /FPS 0", 0},
        {"video not writable", {"/N", "3", "/K", "/mp4"}, "Couldn't write ", 3},
        {"FLI not writable", {"/N", "2", "/K", "/F"}, "Error writing ", 2},
        {"FLI at another size",
         {"/N", "2", "/RX", "100", "/K", "/F"},
         "Images must be 320x200 for FLI output!",
         2},
    };
    for (const Case& c : cases) {
        std::string dir = MakeTempDir();
        WriteTextFile(dir + "/short.msh", std::string("\x40\x01\xC8\x00\x02\x00", 6));
        // The video's final name is taken by a directory: the finished video cannot move there.
        fs::create_directories(dir + "/KIVO.mp4/kept");
        fs::create_directories(dir + "/KIVO.fli/kept");
        ProcessResult r = RenderAtOnce(dir, c.words);
        EXPECT_NE(r.exitCode, 0) << c.name << "\n" << r.out << r.err;
        EXPECT_NE(r.exitCode, -1) << c.name << "\n" << r.out << r.err;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.name << "\n" << r.out << r.err;
        for (int k = 1; k <= c.frames; ++k)
            EXPECT_GT(Frame(dir, k).size(), 18u) << c.name << " frame " << k;
        EXPECT_TRUE(fs::is_directory(dir + "/KIVO.mp4/kept")) << c.name;
        EXPECT_TRUE(fs::is_directory(dir + "/KIVO.fli/kept")) << c.name;
        for (const auto& entry : fs::directory_iterator(dir))
            for (const char* partial : {".KIVO.mp4", ".KIVO.fli"})
                EXPECT_NE(entry.path().filename().string().rfind(partial, 0), 0u)
                    << c.name << ": " << entry.path() << " left behind";
        fs::remove_all(dir);
    }
    // A refused image is a failure here too, with the code of the exit code table.
    std::string dir = MakeTempDir();
    WriteTextFile(dir + "/not.gif", "not a picture");
    ProcessOptions o;
    o.headless = false;
    o.workDir = dir;
    o.args = {"not.gif", Sample("CAT.TGA"), "/K"};
    ProcessResult r = RunTarvik(o);
    EXPECT_EQ(r.exitCode, 5) << r.out << r.err;
    EXPECT_NE(r.out.find("not in the GIF or TGA format"), std::string::npos) << r.out;
    fs::remove_all(dir);
}
