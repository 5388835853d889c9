// Where the program finds its font when it is not started beside one: in any build tree, and
// in an installation whose prefix was moved after installing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "process_runner.h"

namespace fs = std::filesystem;

namespace {

const char* kFontError = "Error: can't register fonts\n";

// Runs `exe` on the samples from an empty directory; the script quits at once.
ProcessResult RunFrom(const std::string& exe) {
    ProcessOptions o;
    o.executable = exe;
    o.args = {SourcePath("samples/FACE.TGA"),
              SourcePath("samples/CAT.TGA"),
              "/640",
              "/RX",
              "16",
              "/RY",
              "16"};
    o.script = "click 100 384\nkey y\n";
    return RunTarvik(o);
}

bool Shell(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

// The configured data directory would hide a failed relative lookup.
bool ConfiguredDataDirHasFont() {
    return fs::exists(std::string(TARVIK_DATA_DIR) + "/MODERN.FON");
}

}  // namespace

TEST(FontLookup, TheBuildTreeHoldsTheFontBesideTheProgram) {
    fs::path exe = fs::canonical(TARVIK_EXE);
    ASSERT_TRUE(fs::exists(exe.parent_path() / "MODERN.FON"));
    EXPECT_EQ(fs::file_size(exe.parent_path() / "MODERN.FON"),
              fs::file_size(SourcePath("fonts/MODERN.FON")));

    // A build tree anywhere: the program and its font, far from the source tree.
    std::string dir = MakeTempDir();
    fs::copy_file(exe, dir + "/tarvik");
    fs::copy_file(exe.parent_path() / "MODERN.FON", dir + "/MODERN.FON");
    ProcessResult r = RunFrom(dir + "/tarvik");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find(kFontError), std::string::npos) << r.out;
    fs::remove_all(dir);
}

// Installed with --prefix, and staged with DESTDIR, then moved: the font is found relative to
// the program, and only there.
TEST(FontLookup, AnInstallationFindsItsFontAfterBeingMoved) {
    const std::string cmake =
        std::string("'") + TARVIK_CMAKE + "' --install '" + TARVIK_BUILD_DIR + "'";
    const std::string prefix = TARVIK_INSTALL_PREFIX;
    std::string top = MakeTempDir();
    const struct {
        const char* name;
        std::string install;  // into top/staged
        std::string bin;      // the program's directory below top/moved
    } cases[] = {
        {"--prefix", cmake + " --prefix '" + top + "/staged' >/dev/null",
         std::string("/") + TARVIK_INSTALL_BINDIR},
        {"DESTDIR", "DESTDIR='" + top + "/staged' " + cmake + " >/dev/null",
         prefix + "/" + TARVIK_INSTALL_BINDIR},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Shell(c.install)) << c.name;
        fs::rename(top + "/staged", top + "/moved");
        std::string exe = top + "/moved" + c.bin + "/tarvik";
        ASSERT_TRUE(fs::exists(exe)) << c.name << ": " << exe;
        ProcessResult r = RunFrom(exe);
        EXPECT_EQ(r.exitCode, 0) << c.name << "\n" << r.out << r.err;
        EXPECT_EQ(r.out.find(kFontError), std::string::npos) << c.name << "\n" << r.out;

        if (!ConfiguredDataDirHasFont()) {
            fs::path font = fs::path(exe).parent_path() / TARVIK_DATA_FROM_BIN / "MODERN.FON";
            ASSERT_TRUE(fs::exists(font)) << c.name;
            fs::remove(font);
            r = RunFrom(exe);
            EXPECT_EQ(r.exitCode, 1) << c.name << "\n" << r.out << r.err;
            EXPECT_NE(r.out.find(kFontError), std::string::npos) << c.name << "\n" << r.out;
        }
        fs::remove_all(top + "/moved");
    }
    fs::remove_all(top);
}
