// Frames that cannot be written: the run says why, stops, and gives back the main screen with
// the meshes; nothing the user had is lost.
#include <gtest/gtest.h>

#include <filesystem>

#include "session_support.h"
#include "small_disk.h"

namespace fs = std::filesystem;

namespace {

const char* kKivo = "click 30 384\n";
const char* kQuit = "click 100 384\nkey y\n";
// A line inserted first, so that the meshes that must come back are not the default ones.
const char* kLine = "move 320 240\nclick 160 5 right\nmove 320 240\nwait 1\n";

ProcessResult RunIn(const std::string& workDir, const std::vector<std::string>& args,
                    const std::string& script) {
    ProcessOptions o;
    o.workDir = workDir;
    o.args = args;
    o.script = script;
    return RunTarvik(o);
}

}  // namespace

TEST(FailedWrites, FullDiskKeepsTheEarlierFrameAndTheMeshes) {
    // Room for the earlier frame and the run's own small files, not for a second frame.
    SmallDisk disk(320 * 1024);
    REQUIRE_SMALL_DISK(disk);
    const std::string shots = MakeTempDir();
    fs::copy_file(SourcePath("samples/CAT.TGA"), disk / "KIVO0001.tga");
    const std::string earlier = ReadWholeFile(disk / "KIVO0001.tga");
    const std::vector<std::string> args = {SourcePath("samples/FACE.TGA"),
                                           SourcePath("samples/CAT.TGA"), "/640", "/NORLE"};
    const std::string script = std::string(kLine) + "shot " + shots + "/before.png\n" + kKivo +
                               "wait 20\nshot " + shots + "/box.png\nkey x\n" +
                               "move 320 240\nwait 1\nshot " + shots + "/after.png\n" + kQuit;
    ProcessResult r = RunIn(disk.path, args, script);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_TRUE(ReadWholeFile(disk / "KIVO0001.tga") == earlier) << "the earlier frame is kept";
    EXPECT_FALSE(fs::exists(disk / "KIVO0002.tga"));
    for (const auto& entry : fs::directory_iterator(disk.path))
        EXPECT_EQ(entry.path().filename().string().find(".KIVO"), std::string::npos)
            << "a temporary file is left: " << entry.path();
    Screen before = LoadShot(shots + "/before.png");
    Screen box = LoadShot(shots + "/box.png");
    Screen after = LoadShot(shots + "/after.png");
    EXPECT_FALSE(box == before) << "the message is on the screen";
    EXPECT_TRUE(after == before) << "the main screen is back with both meshes as they were";

    // In text display the message names the cause.
    r = RunIn(disk.path, {args[0], args[1], "/640", "/NORLE", "/T"},
              std::string(kKivo) + "wait 20\nkey x\n" + kQuit);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Error writing " + (disk / "KIVO0001.tga") +
                         ": No space left on device\nPress any key to return to graphics mode.\n"),
              std::string::npos)
        << r.out;
    EXPECT_TRUE(ReadWholeFile(disk / "KIVO0001.tga") == earlier);
}

TEST(FailedWrites, AFrameNamedAsAnInputPictureStopsBeforeTheFirstFrame) {
    const std::string dir = MakeTempDir();
    fs::copy_file(SourcePath("samples/FACE.TGA"), dir + "/KIVO0003.tga");
    const std::string input = ReadWholeFile(dir + "/KIVO0003.tga");
    ProcessResult r = RunIn(dir, {"KIVO0003.tga", SourcePath("samples/CAT.TGA"), "/640", "/T"},
                            std::string(kKivo) + "wait 20\nkey x\n" + kQuit);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(
        r.out.find("Frame " + dir + "/KIVO0003.tga is an input picture: no frame was written!\n"),
        std::string::npos)
        << r.out;
    EXPECT_FALSE(fs::exists(dir + "/KIVO0001.tga")) << "the run stops before the first frame";
    EXPECT_TRUE(ReadWholeFile(dir + "/KIVO0003.tga") == input);
}

// The animation on a disk with room for the frames but not for it: the cause is told, the
// earlier animation stays and no part of the new one is left.
TEST(FailedWrites, AnimationThatDoesNotFitKeepsTheEarlierOne) {
    const std::vector<std::string> args = {SourcePath("samples/FACE.TGA"),
                                           SourcePath("samples/CAT.TGA"), "/640", "/F", "/T"};
    const std::string script = std::string(kKivo) + "wait 20\nkey x\nkey x\n" + kQuit;
    // The same run on an ordinary disk tells how much room the frames and the animation take.
    const std::string measure = MakeTempDir();
    ProcessResult r = RunIn(measure, args, std::string(kKivo) + "wait 20\nkey x\n" + kQuit);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    uintmax_t frames = 0;
    for (const auto& entry : fs::directory_iterator(measure))
        if (entry.path().extension() == ".tga") frames += (entry.file_size() + 4095) / 4096 * 4096;
    const uintmax_t animation = fs::file_size(measure + "/KIVO.fli");
    fs::remove_all(measure);

    SmallDisk disk(frames + 64 * 1024 + animation / 2);
    REQUIRE_SMALL_DISK(disk);
    const std::string earlier(4000, 'F');
    WriteTextFile(disk / "KIVO.fli", earlier);
    r = RunIn(disk.path, args, script);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Error writing " + (disk / "KIVO.fli") + ": No space left on device\n"),
              std::string::npos)
        << r.out;
    EXPECT_TRUE(fs::exists(disk / "KIVO0020.tga")) << "the frames fitted";
    EXPECT_TRUE(ReadWholeFile(disk / "KIVO.fli") == earlier) << "the earlier animation is kept";
    for (const auto& entry : fs::directory_iterator(disk.path))
        EXPECT_EQ(entry.path().filename().string().find(".KIVO.fli"), std::string::npos)
            << "a temporary file is left: " << entry.path();
}
