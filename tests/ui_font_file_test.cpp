/*
 * Regenerates the font into a scratch file with the Python tool and compares it byte for byte with
 * the committed copy, skipping where the source data is absent.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "process_runner.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// The committed MODERN.FON is exactly what the generator makes from Debian's Hershey data.
TEST(FontFile, ModernFonIsReproducible) {
    const std::string source = "/usr/share/hershey-fonts/futural.jhf";
    if (!std::filesystem::exists(source)) GTEST_SKIP() << "hershey-fonts-data is not installed";
    std::string out = ScratchPath("MODERN_regenerated.FON");
    std::string root = TARVIK_SOURCE_DIR;
    std::string cmd =
        "/usr/bin/python3 " + root + "/tools/make_modern_fon.py " + source + " " + out;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string fresh = ReadAll(out);
    std::string committed = ReadAll(root + "/fonts/MODERN.FON");
    // ReadAll gives an empty string for a file it cannot open, so two unreadable files would
    // compare equal; this check rules that out.
    EXPECT_FALSE(committed.empty());
    EXPECT_EQ(fresh, committed);
    EXPECT_NE(committed.find("typeface modern"), std::string::npos);
    EXPECT_NE(ReadAll(root + "/fonts/README.md").find("Dr. A. V. Hershey"), std::string::npos);
}
