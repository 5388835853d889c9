// One render per output directory and prefix: a second one at the same time is refused, and a
// render removes what a killed one of its prefix left half written.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/output_lock.h"
#include "process_runner.h"

namespace fs = std::filesystem;

namespace {

ProcessOptions Render(const std::string& dir, const std::string& frames,
                      std::vector<std::string> extra = {}) {
    ProcessOptions o;
    o.workDir = dir;
    o.args = {SourcePath("samples/FACE.TGA"),
              SourcePath("samples/CAT.TGA"),
              "/RX",
              "640",
              "/RY",
              "480",
              "/N",
              frames,
              "/K"};
    o.args.insert(o.args.end(), extra.begin(), extra.end());
    return o;
}

// Files a render of another prefix is writing, and names that only look like ours.
const std::vector<std::string> kOthers = {".KIVO10001.tga.AbC123", ".KIVOX0001.tga.AbC123",
                                          ".OTHER0001.tga.AbC123", ".KIVO0001.tga.AbC12",
                                          ".KIVO.msh.AbC123"};

// The hidden temporaries of KIVO frames in `dir`.
std::vector<std::string> Temporaries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(".KIVO0", 0) == 0 &&
            std::find(kOthers.begin(), kOthers.end(), name) == kOthers.end())
            names.push_back(name);
    }
    return names;
}

}  // namespace

// A long render is met by a second of the same prefix, then killed; a third cleans up after it.
TEST(OutputLock, ASecondRenderIsRefusedAndAKilledOneIsCleanedUp) {
    const std::string dir = MakeTempDir();
    for (const std::string& name : kOthers) WriteTextFile(dir + "/" + name, "not ours");
    WriteTextFile(dir + "/.KIVO0007.tga.Zz9876", "left by an earlier kill");

    ProcessOptions first = Render(dir, "9999", {"/NORLE"});
    first.env = {{"TARVIK_THREADS", "4"}};
    ProcessResult second;
    bool met = false;
    std::vector<std::string> left;
    bool killed = false;
    first.whileRunning = [&](int pid) {
        if (killed || !fs::exists(dir + "/KIVO0003.tga")) return;
        if (!met) {
            met = true;
            second = RunTarvik(Render(dir, "5", {"/W"}));
        }
        // Killed while a worker is writing, so that its temporary stays: the render is held
        // still to look, and let go again when it was between two files.
        int status = 0;
        kill(pid, SIGSTOP);
        ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
        ASSERT_TRUE(WIFSTOPPED(status));
        if (Temporaries(dir).empty()) {
            kill(pid, SIGCONT);
            return;
        }
        killed = true;
        kill(pid, SIGKILL);
    };
    ProcessResult r = RunTarvik(first);
    ASSERT_TRUE(met) << r.out << r.err;
    EXPECT_EQ(r.exitCode, -1) << "killed";
    EXPECT_NE(second.exitCode, 0);
    EXPECT_NE(second.out.find("Another render is writing the KIVO frames in " + dir +
                              ": this one does not start."),
              std::string::npos)
        << second.out;
    EXPECT_EQ(second.out.find("frame"), second.out.find("frames in ")) << "it made no frame";

    const size_t stale = Temporaries(dir).size();
    ASSERT_GE(stale, 1u);
    ProcessResult third = RunTarvik(Render(dir, "2"));
    ASSERT_EQ(third.exitCode, 0) << third.out << third.err;
    char told[120];
    std::snprintf(told, sizeof told, "Removed %zu unfinished file%s that a stopped render left.",
                  stale, stale == 1 ? "" : "s");
    EXPECT_NE(third.out.find(told), std::string::npos) << third.out;
    EXPECT_TRUE(Temporaries(dir).empty());
    EXPECT_FALSE(fs::exists(dir + "/.KIVO.lock")) << "the lock file goes with its render";
    for (const std::string& name : kOthers) EXPECT_TRUE(fs::exists(dir + "/" + name)) << name;
}

// The lock itself: held once per directory and prefix, free again when let go.
TEST(OutputLock, OneHolderPerDirectoryAndPrefix) {
    const std::string dir = MakeTempDir();
    platform::OutputLock a, b, c;
    using R = platform::OutputLock::Result;
    ASSERT_EQ(a.Take(dir, "KIVO"), R::Taken);
    EXPECT_EQ(b.Take(dir, "KIVO"), R::Busy);
    EXPECT_EQ(c.Take(dir, "OTHER"), R::Taken);
    a.Release();
    EXPECT_EQ(b.Take(dir, "KIVO"), R::Taken);
    EXPECT_EQ(a.Take(dir + "/missing", "KIVO"), R::Unavailable);
}
