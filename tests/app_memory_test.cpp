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
    // 0: a whole run, 7: out of memory, 1: expanded memory refused, -2: the program could not
    // even be loaded at that limit.
    auto run = [&](long limit, bool check) {
        const std::string dir2 = dir + "/run";
        fs::remove_all(dir2);
        fs::create_directory(dir2);
        const std::string command =
            "cd '" + dir2 + "' && ulimit -v " + std::to_string(limit) +
            " && TARVIK_VIDEO=headless TARVIK_VESA_MODES=101 TARVIK_EMS_PAGES=2600 "
            "TARVIK_SCRIPT='" +
            dir + "/script' timeout 60 '" + TARVIK_EXE + "' '" + SourcePath("samples/FACE.TGA") +
            "' '" + SourcePath("samples/CAT.TGA") + "' /640 /RX 2000 /RY 1500 >out.txt 2>&1";
        const int status = std::system(command.c_str());
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        const std::string out = ReadWholeFile(dir2 + "/out.txt");
        if (out.find("error while loading shared libraries") != std::string::npos) return -2;
        if (!check) return code;
        const std::string what = "limit " + std::to_string(limit) + " KB\n" + out;
        int frames = 0;
        for (const auto& entry : fs::directory_iterator(dir2))
            frames += entry.path().filename().string().find("KIVO") != std::string::npos ? 1 : 0;
        if (code == 0) {
            ++done;
            EXPECT_EQ(frames, 1) << what;
        } else if (code == 7) {
            ++outOfMemory;
            EXPECT_NE(out.find("\nError allocating memory\n\nTARVIK needs at least 600k of "
                               "conventional memory to run correctly!\n "),
                      std::string::npos)
                << what;
            EXPECT_EQ(frames, 0) << "no frame begun: " << what;
        } else {
            EXPECT_EQ(code, 1) << what;
            EXPECT_NE(out.find("Not enough EMS memory!"), std::string::npos) << what;
            ++refused;
        }
        return code;
    };
    // Coarse steps down to the first limit that does not run through, then fine steps from
    // the last one that did until the expanded memory is refused.
    long limit = 1 << 20;
    while (limit > 32768 && run(limit, false) == 0) limit -= 16384;
    for (limit += 16384; limit > 32768; limit -= 512) {
        const int code = run(limit, true);
        if (code != 0 && code != 7) break;  // lower limits only refuse the same way
    }
    EXPECT_GT(done, 0);
    EXPECT_GT(outOfMemory, 0) << "no limit reached the working memory";
    EXPECT_EQ(refused, 1);
    fs::remove_all(dir);
}
