#include <gtest/gtest.h>

#include "process_runner.h"

// Without an expanded memory manager the run ends before any image is opened.
TEST(StartUpProcess, NoExpandedMemoryManager) {
    ProcessOptions options;
    options.args = {"MISSING1.TGA", "MISSING2.GIF"};
    options.env = {{"TARVIK_EMS_PAGES", "0"}};
    ProcessResult r = RunTarvik(options);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.out, "Expanded memory not installed.\n");
}

// Too little expanded memory for the working images: the bytes the four images need, exit 1.
TEST(StartUpProcess, NotEnoughExpandedMemory) {
    for (const char* pages : {"47", "1"}) {
        ProcessOptions options;
        options.args = {SourcePath("samples/FACE.TGA"), SourcePath("samples/CAT.TGA")};
        options.env = {{"TARVIK_EMS_PAGES", pages}, {"TARVIK_VESA_MODES", ""}};
        ProcessResult r = RunTarvik(options);
        EXPECT_EQ(r.exitCode, 1) << pages << " pages; " << r.err;
        EXPECT_NE(r.out.find("Not enough EMS memory!\n\n786432 bytes requested\n"), std::string::npos)
            << pages << " pages: " << r.out;
        EXPECT_EQ(r.out.find("EMS memory allocated."), std::string::npos) << pages << " pages";
    }
}
