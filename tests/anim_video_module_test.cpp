#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/process_runner.h"

namespace fs = std::filesystem;

namespace {

// What the dynamic loader opened during a run of the program logged into `dir` (each process
// writes a log of its own there).
std::string LoadedFiles(const std::string& dir) {
    std::string all;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().rfind("ld.", 0) == 0)
            all += ReadWholeFile(entry.path().string());
    return all;
}

ProcessResult RunLogged(const std::string& dir, std::vector<std::string> words,
                        const std::string& executable = "", bool headless = true) {
    ProcessOptions o;
    o.workDir = dir;
    o.executable = executable;
    o.args = std::move(words);
    o.headless = headless;
    o.env = {{"LD_DEBUG", "files"}, {"LD_DEBUG_OUTPUT", dir + "/ld"}};
    if (!headless) o.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
    return RunTarvik(o);
}

}  // namespace

// A start that asks for no video loads none of FFmpeg's libraries nor libimagequant; an MP4
// loads FFmpeg's alone, a GIF libimagequant alone. SDL2 is loaded only where a window may be
// shown: not by a headless run nor by a render from a shell (/K), whatever its display.
TEST(VideoModule, FfmpegIsLoadedOnlyForAVideo) {
    const std::string face = SourcePath("samples/FACE.TGA");
    const std::string cat = SourcePath("samples/CAT.TGA");
    struct Case {
        const char* name;
        std::vector<std::string> words;
        int exitCode;
        bool loadsFfmpeg;
        bool loadsQuantiser;
        bool headless = true;
        bool loadsSdl = false;
    } cases[] = {
        {"usage screen", {}, 1, false, false},
        {"frames only", {face, cat, "/K", "/N", "2"}, 0, false, false},
        {"frames only, window backend", {face, cat, "/K", "/N", "2"}, 0, false, false, false},
        {"frames and FLI", {face, cat, "/K", "/N", "2", "/F"}, 0, false, false},
        {"MP4", {face, cat, "/K", "/N", "2", "/MP4"}, 0, true, false},
        {"GIF", {face, cat, "/K", "/N", "2", "/GIF"}, 0, false, true},
        // No display: SDL is asked for a window and says why there is none.
        {"usage screen, window backend", {}, 1, false, false, false, true},
    };
    for (const Case& c : cases) {
        const std::string dir = MakeTempDir();
        ProcessResult r = RunLogged(dir, c.words, "", c.headless);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << r.out << r.err;
        const std::string loaded = LoadedFiles(dir);
        ASSERT_NE(loaded.find("file=libpng"), std::string::npos) << c.name << ": no loader log";
        for (const char* lib : {"libavcodec", "libavformat"})
            EXPECT_EQ(loaded.find(std::string("file=") + lib) != std::string::npos, c.loadsFfmpeg)
                << c.name << ": " << lib;
        EXPECT_EQ(loaded.find("file=libimagequant") != std::string::npos, c.loadsQuantiser)
            << c.name;
        EXPECT_EQ(loaded.find("file=libSDL2") != std::string::npos, c.loadsSdl) << c.name;
        fs::remove_all(dir);
    }
}

// Without the video and palette modules the program still starts and renders; only a run that
// asks for a video fails, naming the packages that video needs, and keeps its frames. Without
// frame files the run stops once the MP4's encoder is known not to open (it opens beside the
// first frames), before its last frame.
TEST(VideoModule, AMissingVideoLibraryFailsOnlyTheVideoWords) {
    const std::string bin = MakeTempDir();
    fs::copy_file(TARVIK_EXE, bin + "/tarvik");
    fs::copy_file(std::string(TARVIK_BUILD_DIR) + "/MODERN.FON", bin + "/MODERN.FON");
    const std::string face = SourcePath("samples/FACE.TGA");
    const std::string cat = SourcePath("samples/CAT.TGA");
    struct Case {
        const char* name;
        std::vector<std::string> words;
        const char* packages;  // named in the message, or null for a run that succeeds
        bool frameFiles;
    } cases[] = {
        {"frames only", {face, cat, "/K", "/N", "2"}, nullptr, true},
        {"MP4", {face, cat, "/K", "/N", "2", "/MP4"}, "install Debian's libavcodec", true},
        {"GIF", {face, cat, "/K", "/N", "2", "/GIF"}, "install Debian's libimagequant0", true},
        {"MP4 without frame files",
         {face, cat, "/K", "/N", "300", "/MP4", "/NOTGA"},
         "install Debian's libavcodec",
         false},
    };
    for (const Case& c : cases) {
        const std::string dir = MakeTempDir();
        ProcessResult r = RunLogged(dir, c.words, bin + "/tarvik");
        EXPECT_EQ(r.exitCode != 0, c.packages != nullptr) << c.name << "\n" << r.out << r.err;
        EXPECT_EQ(r.out.find("install Debian's") != std::string::npos, c.packages != nullptr)
            << c.name << "\n"
            << r.out;
        if (c.packages != nullptr) {
            EXPECT_NE(r.out.find(c.packages), std::string::npos) << c.name << "\n" << r.out;
        }
        EXPECT_EQ(fs::exists(dir + "/KIVO0002.tga"), c.frameFiles) << c.name;
        if (!c.frameFiles) {
            EXPECT_FALSE(fs::exists(dir + "/KIVO.mp4")) << c.name;
            EXPECT_EQ(r.out.find("Morphing frame 300 of 300"), std::string::npos)
                << c.name << ": the run went on\n"
                << r.out;
        }
        fs::remove_all(dir);
    }
    fs::remove_all(bin);
}
