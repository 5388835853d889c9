// Working memory that runs out, through the real program under a shell's memory limit.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "process_runner.h"

namespace fs = std::filesystem;

// Limits from plenty down to too little for the expanded memory itself: wherever the memory
// ends, the run ends through the out-of-memory message and its exit code (or the expanded
// memory's own refusal), never with an uncaught exception, and never leaves a frame begun.
TEST(MemoryProcess, EveryLimitEndsWithTheMessageOrTheRun) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
#endif
    const std::string dir = MakeTempDir();
    // One frame (nineteen clicks lower the total from 20) of a 2000 x 1500 working size.
    std::string script = "move 320 240\n";
    for (int i = 0; i < 19; ++i) script += "click 390 359\n";
    script += "click 30 384\nwait 20\nclick 100 384\nkey y\n";
    WriteTextFile(dir + "/script", script);
    int outOfMemory = 0, done = 0, refused = 0;
    for (long limit = 110000; limit > 20000; limit -= 512) {
        const std::string run = dir + "/run";
        fs::remove_all(run);
        fs::create_directory(run);
        const std::string command =
            "cd '" + run + "' && ulimit -v " + std::to_string(limit) +
            " && TARVIK_VIDEO=headless TARVIK_VESA_MODES=101 TARVIK_EMS_PAGES=2600 "
            "TARVIK_SCRIPT='" +
            dir + "/script' timeout 60 '" + TARVIK_EXE + "' '" + SourcePath("samples/FACE.TGA") +
            "' '" + SourcePath("samples/CAT.TGA") + "' /640 /RX 2000 /RY 1500 >out.txt 2>&1";
        const int status = std::system(command.c_str());
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        const std::string out = ReadWholeFile(run + "/out.txt");
        if (out.find("error while loading shared libraries") != std::string::npos) break;
        const std::string what = "limit " + std::to_string(limit) + " KB\n" + out;
        int frames = 0;
        for (const auto& entry : fs::directory_iterator(run))
            frames += entry.path().filename().string().find("KIVO") != std::string::npos ? 1 : 0;
        if (code == 0) {
            ++done;
            EXPECT_EQ(frames, 1) << what;
            EXPECT_EQ(fs::file_size(run + "/KIVO0001.tga") > 18u + 26u, true) << what;
        } else if (code == 7) {
            ++outOfMemory;
            EXPECT_NE(out.find("\nError allocating memory\n\nTARVIK needs at least 600k of "
                               "conventional memory to run correctly!\n "),
                      std::string::npos)
                << what;
            EXPECT_EQ(frames, 0) << "no frame begun: " << what;
        } else {
            ASSERT_EQ(code, 1) << what;
            EXPECT_NE(out.find("Not enough EMS memory!"), std::string::npos) << what;
            ++refused;
            break;  // lower limits only refuse the same way
        }
    }
    EXPECT_GT(done, 0);
    EXPECT_GT(outOfMemory, 0) << "no limit reached the working memory";
    EXPECT_EQ(refused, 1);
    fs::remove_all(dir);
}
