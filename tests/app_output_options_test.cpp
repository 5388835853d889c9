// Where a render goes and what it says: "/O", "/PFX", the end-of-render line and the frames an
// earlier run left, "--help", "--version", unknown words under "/K", and the meshes kept at the
// end for "/M LAST".
#include <gtest/gtest.h>

#include <filesystem>

#include "app/command_line.h"
#include "base/settings.h"
#include "mesh/mesh_file_format.h"
#include "session_support.h"

namespace fs = std::filesystem;

namespace {

std::string Sample(const char* name) {
    return SourcePath(std::string("samples/") + name);
}

// A small unattended render of the samples in `dir`.
ProcessResult Render(const std::string& dir, std::vector<std::string> words,
                     std::vector<std::pair<std::string, std::string>> env = {}) {
    ProcessOptions o;
    o.workDir = dir;
    o.args = {Sample("FACE.TGA"), Sample("CAT.TGA"), "/RX", "64", "/RY", "40", "/K"};
    o.args.insert(o.args.end(), words.begin(), words.end());
    o.env = std::move(env);
    return RunTarvik(o);
}

std::vector<std::string> Words(std::vector<std::string> options) {
    options.insert(options.begin(), {"a.tga", "b.tga"});
    return options;
}

}  // namespace

TEST(OutputOptions, DirectoryAndPrefixWordsFollowTheOptionsDialogRules) {
    const std::string dir = MakeTempDir();
    struct Case {
        const char* name;
        std::vector<std::string> options;
        const char* prefix;     // the prefix taken, when accepted
        const char* directory;  // the directory word kept, when accepted
        const char* refusal;    // part of the problem, when refused
    } cases[] = {
        {"no words", {}, "KIVO", "", nullptr},
        {"/pfx upper-cased, four characters", {"/pfx", "frames"}, "FRAM", "", nullptr},
        {"/PFX empty", {"/PFX", ""}, "", "", nullptr},
        {"/PFX with a separator", {"/PFX", "a/b"}, nullptr, nullptr, "No \"/\" in a prefix!"},
        {"/o an existing directory", {"/o", dir}, "KIVO", dir.c_str(), nullptr},
        {"/O a missing directory", {"/O", dir + "/missing"}, nullptr, nullptr, "does not exist"},
        {"/O a file", {"/O", Sample("FACE.TGA")}, nullptr, nullptr, "does not exist"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words = Words(c.options);
        std::string problem;
        ASSERT_TRUE(ParseCommandWords(words, nullptr, &problem)) << c.name;
        if (c.refusal != nullptr) {
            EXPECT_NE(problem.find(c.refusal), std::string::npos) << c.name << ": " << problem;
            continue;
        }
        EXPECT_EQ(problem, "") << c.name;
        EXPECT_EQ(settings.tgaPrefix, c.prefix) << c.name;
        EXPECT_EQ(settings.outputDirWord, c.directory) << c.name;
    }
    // The switch words of this group, in any letter case, touch nothing else.
    std::vector<std::string> words = Words({"/notga", "/Fit", "/NOEXIF"});
    ASSERT_TRUE(ParseCommandWords(words, nullptr, nullptr));
    EXPECT_EQ(settings.noFrameFiles, 1);
    EXPECT_EQ(settings.fitPicture, 1);
    EXPECT_EQ(settings.noExif, 1);
    EXPECT_EQ(settings.rleCompress, 1);
    EXPECT_EQ(settings.makeFli, 0);
}

TEST(OutputOptionsProcess, RefusedDirectoryOrPrefixEndsTheRunWithExitOne) {
    for (std::vector<std::string> words :
         {std::vector<std::string>{"/O", "no-such-dir"}, std::vector<std::string>{"/PFX", "x/y"}}) {
        const std::string dir = MakeTempDir();
        ProcessResult r = Render(dir, words);
        EXPECT_EQ(r.exitCode, 1) << words[0] << "\n" << r.out << r.err;
        EXPECT_FALSE(fs::exists(dir + "/KIVO0001.tga")) << words[0];
    }
}

// Frames go to "/O" (relative to the current directory) under "/PFX"; the line after the render
// names them and the directory; a second, shorter run names the earlier run's tail and leaves
// it where it is.
TEST(OutputOptionsProcess, EndOfRenderLineNamesFramesDirectoryAndEarlierTail) {
    const std::string dir = MakeTempDir();
    fs::create_directory(dir + "/out");
    ProcessResult first = Render(dir, {"/O", "out", "/pfx", "morph", "/N", "10"});
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
    EXPECT_NE(
        first.out.find("10 frames written, MORP0001.tga to MORP0010.tga in " + dir + "/out\n"),
        std::string::npos)
        << first.out;
    EXPECT_EQ(first.out.find("earlier run"), std::string::npos) << first.out;
    EXPECT_TRUE(fs::exists(dir + "/out/MORP0010.tga"));
    EXPECT_FALSE(fs::exists(dir + "/MORP0001.tga")) << "frames went to the current directory";

    const std::string tenth = ReadWholeFile(dir + "/out/MORP0010.tga");
    ProcessResult second = Render(dir, {"/O", dir + "/out/", "/PFX", "MORP", "/N", "5"});
    ASSERT_EQ(second.exitCode, 0) << second.out << second.err;
    EXPECT_NE(second.out.find("5 frames written, MORP0001.tga to MORP0005.tga in " + dir +
                              "/out\nMORP0006.tga to MORP0010.tga are from an earlier run\n"),
              std::string::npos)
        << second.out;
    EXPECT_EQ(ReadWholeFile(dir + "/out/MORP0010.tga"), tenth) << "the earlier tail was touched";

    // One frame, and an earlier tail of one; a video is named beside the frames.
    ProcessResult third = Render(dir, {"/O", "out", "/PFX", "MORP", "/N", "4", "/GIF"});
    ASSERT_EQ(third.exitCode, 0) << third.out << third.err;
    EXPECT_NE(third.out.find("4 frames written, MORP0001.tga to MORP0004.tga in " + dir +
                             "/out; video: MORP.gif\nMORP0005.tga to MORP0010.tga"),
              std::string::npos)
        << third.out;
    ProcessResult single = Render(dir, {"/O", "out", "/PFX", "one", "/N", "1"});
    EXPECT_NE(single.out.find("1 frame written, ONE0001.tga in "), std::string::npos) << single.out;
    fs::remove(dir + "/out/ONE0001.tga");
    fs::copy_file(dir + "/out/MORP0001.tga", dir + "/out/ONE0002.tga");
    single = Render(dir, {"/O", "out", "/PFX", "one", "/N", "1"});
    EXPECT_NE(single.out.find("\nONE0002.tga is from an earlier run\n"), std::string::npos)
        << single.out;
}

// The interactive program puts the same line into the window's title bar after "Kivo!".
TEST(OutputOptionsProcess, TitleBarTellsTheRenderAfterKivo) {
    std::string dir;
    const std::string script = "click 30 384\nwait 18\nclick 100 384\nkey y\n";
    ProcessResult r = RunSession(script, {"/640", "/RX", "64", "/RY", "40", "/N", "3"}, dir,
                                 {{"TARVIK_EVENT_LOG", ScratchPath("title-events.log")}});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const std::string events = ReadWholeFile(ScratchPath("title-events.log"));
    EXPECT_NE(events.find("title TARVIK 2.0 - 3 frames written, KIVO0001.tga to KIVO0003.tga in " +
                          dir + "\n"),
              std::string::npos)
        << events;
}

TEST(OutputOptionsProcess, HelpAndVersion) {
    ProcessOptions usage;
    usage.args = {};
    usage.script = "key x\n";
    const std::string screen = RunTarvik(usage).out;
    for (const char* word : {"--help", "-h"}) {
        ProcessOptions o;
        o.args = {word};
        ProcessResult r = RunTarvik(o);
        EXPECT_EQ(r.exitCode, 0) << word << r.err;
        // The usage screen as it is, then one line per word beyond it; no key is waited for.
        ASSERT_EQ(r.out.rfind(screen + "\n\n", 0), 0u) << word << "\n" << r.out;
        for (const char* added : {"\n  /N n ", "\n  /W ", "\n  /M file ", "\n  /K ", "\n  /MP4 ",
                                  "\n  /GIF ", "\n  /FPS n ", "\n  /NOTGA ", "\n  /O dir ",
                                  "\n  /PFX name ", "\n  /FIT ", "\n  /NOEXIF ", "--version"})
            EXPECT_NE(r.out.find(added), std::string::npos) << word << ": no line for " << added;
    }
    ProcessOptions version;
    version.args = {"a.tga", "--version"};
    ProcessResult r = RunTarvik(version);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "TARVIK 2.0 for Linux\n");
}

// Under "/K" a word that starts with "/" and is neither an option nor an option's value is
// named on standard error and the run goes on; on the screen it stays ignored without a word.
TEST(OutputOptionsProcess, UnknownWordsAreNamedOnlyWhenRenderingAtOnce) {
    const std::string dir = MakeTempDir();
    const std::string mesh = dir + "/a.msh";
    Mesh m;
    m.points[1] = {64, 0};
    m.points[2] = {0, 40};
    m.points[3] = {64, 40};
    const std::vector<uint8_t> bytes = EncodeMeshFile(64, 40, m, m);
    WriteTextFile(mesh, std::string(bytes.begin(), bytes.end()));
    ProcessResult r = Render(dir, {"/q", "/MP3", "/N", "2", "/M", mesh, "/O", dir, "/640x", "x"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.err,
              "Unknown option /q ignored\nUnknown option /MP3 ignored\n"
              "Unknown option /640x ignored\n");
    EXPECT_TRUE(fs::exists(dir + "/KIVO0002.tga"));

    std::vector<std::string> words = Words({"/Q", "/MP3"});
    testing::internal::CaptureStderr();
    ASSERT_TRUE(ParseCommandWords(words, nullptr, nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the screen's run names no word";
}

// Quitting after mesh edits keeps both meshes in the state directory; "/M LAST" loads them
// back, and the render keeps the same meshes again. Without edits nothing is kept, and an
// earlier kept file stays.
TEST(OutputOptionsProcess, MeshesKeptAtTheEndLoadBackWithMLast) {
    std::string dir;
    const std::string insert = "click 5 160 right\nclick 160 5 right\nwait 2\n";
    const std::string quit = "click 100 384\nkey y\n";
    const std::string state = MakeTempDir();
    const std::vector<std::pair<std::string, std::string>> env = {
        {"XDG_STATE_HOME", state + "/xdg"}};
    ProcessResult r = RunSession(insert + quit, {"/640", "/RX", "64", "/RY", "40"}, dir, env);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const std::string kept = state + "/xdg/tarvik/last.msh";
    EXPECT_NE(r.out.find("Meshes kept in " + kept), std::string::npos) << r.out;
    const std::string file = ReadWholeFile(kept);
    MeshFileContents contents;
    ASSERT_EQ(DecodeMeshFile(reinterpret_cast<const uint8_t*>(file.data()), file.size(), contents),
              MeshFileStatus::Ok);
    EXPECT_EQ(contents.width, 64);
    EXPECT_EQ(contents.mesh1.rows, 3);
    EXPECT_EQ(contents.mesh1.cols, 3);

    // "/K /M LAST" renders with them and keeps the same meshes.
    fs::remove(kept);
    WriteTextFile(dir + "/saved.msh", file);
    fs::create_directories(state + "/xdg/tarvik");
    fs::copy_file(dir + "/saved.msh", kept);
    ProcessResult k = Render(dir, {"/M", "last", "/N", "2"}, env);
    ASSERT_EQ(k.exitCode, 0) << k.out << k.err;
    EXPECT_EQ(ReadWholeFile(kept), file);
    EXPECT_NE(k.out.find("Meshes kept in " + kept), std::string::npos) << k.out;
    ProcessResult same = Render(dir, {"/M", dir + "/saved.msh", "/N", "2", "/PFX", "SAME"}, env);
    ASSERT_EQ(same.exitCode, 0) << same.out << same.err;
    EXPECT_EQ(ReadWholeFile(dir + "/KIVO0002.tga"), ReadWholeFile(dir + "/SAME0002.tga"));

    // No edits: the kept file stays as it was, and no line says otherwise.
    ProcessResult plain = RunSession(quit, {"/640", "/RX", "64", "/RY", "40"}, dir, env);
    ASSERT_EQ(plain.exitCode, 0);
    EXPECT_EQ(plain.out.find("Meshes kept"), std::string::npos) << plain.out;
    EXPECT_EQ(ReadWholeFile(kept), file);
    // "/M LAST" with nothing kept ends as a missing mesh file does.
    ProcessResult none = Render(dir, {"/M", "LAST"}, {{"XDG_STATE_HOME", state + "/empty"}});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.out.find("Cannot open mesh file " + state + "/empty/tarvik/last.msh"),
              std::string::npos)
        << none.out;
}
