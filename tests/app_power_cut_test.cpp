// A power cut right after the program said it was done: what it wrote must all be there.
// The disk is a real file system in a loop-mounted file, shut down without flushing its log.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "base/settings.h"
#include "loop_disk.h"
#include "mesh/mesh_model.h"
#include "process_runner.h"
#include "ui/mesh_file.h"

namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, std::string>;

// Every visible file of the directory, by name.
Files Contents(const std::string& dir) {
    Files files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name[0] != '.' && entry.is_regular_file()) files[name] = ReadWholeFile(entry.path());
    }
    return files;
}

void ExpectSame(const Files& now, const Files& claimed, const std::string& where) {
    for (const auto& [name, bytes] : claimed) {
        auto found = now.find(name);
        if (found == now.end()) {
            ADD_FAILURE() << where << ": " << name << " is gone";
            continue;
        }
        EXPECT_EQ(found->second.size(), bytes.size()) << where << ": " << name;
        EXPECT_TRUE(found->second == bytes) << where << ": " << name << " changed";
    }
}

ProcessResult Render(const std::string& dir, std::vector<std::string> extra) {
    ProcessOptions o;
    o.workDir = dir;
    o.args = {SourcePath("samples/FACE.TGA"),
              SourcePath("samples/CAT.TGA"),
              "/RX",
              "320",
              "/RY",
              "200",
              "/N",
              "5",
              "/F",
              "/MP4",
              "/GIF",
              "/K"};
    o.args.insert(o.args.end(), extra.begin(), extra.end());
    return RunTarvik(o);
}

class PowerCut : public testing::TestWithParam<const char*> {};

}  // namespace

// A finished render over an earlier one: its frames, the FLI and both videos survive whole, and
// nothing of the earlier render shows through.
TEST_P(PowerCut, AFinishedRenderKeepsEveryFile) {
    LoopDisk disk(GetParam());
    REQUIRE_LOOP_DISK(disk);
    ProcessResult r = Render(disk.path, {});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    ASSERT_EQ(std::system(("sync -f '" + disk.path + "'").c_str()), 0);
    // The second render differs in every frame but the first: it warps only.
    r = Render(disk.path, {"/W"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const Files claimed = Contents(disk.path);
    for (const char* name : {"KIVO0001.tga", "KIVO0005.tga", "KIVO.fli", "KIVO.mp4", "KIVO.gif"})
        ASSERT_EQ(claimed.count(name), 1u) << name;
    ASSERT_TRUE(disk.PowerCut());
    ExpectSame(Contents(disk.path), claimed, disk.type);
}

// A mesh saved just before the cut is there under its own name.
TEST_P(PowerCut, ASavedMeshStays) {
    LoopDisk disk(GetParam());
    REQUIRE_LOOP_DISK(disk);
    settings.workWidth = 320;
    settings.workHeight = 200;
    ResetMeshes();
    meshSet.mesh1.points[0].x = 7;  // not the default mesh
    ASSERT_EQ(WriteMeshFile(disk / "FACE.MSH"), 0);
    const Files claimed = Contents(disk.path);
    ASSERT_EQ(claimed.count("FACE.MSH"), 1u);
    ASSERT_TRUE(disk.PowerCut());
    ExpectSame(Contents(disk.path), claimed, disk.type);
}

INSTANTIATE_TEST_SUITE_P(FileSystems, PowerCut, testing::Values("xfs", "ext4"),
                         [](const testing::TestParamInfo<const char*>& p) {
                             return std::string(p.param);
                         });
