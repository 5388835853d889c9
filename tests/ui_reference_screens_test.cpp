// Fresh screenshots of the main and the zoom screen in each mode against committed references.
// TARVIK_UPDATE_REFERENCES=1 writes the references anew (look at every one before committing).
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "image_test_support.h"
#include "platform/dos_directory.h"
#include "platform/png_file.h"
#include "platform/screen_hooks.h"
#include "platform/script.h"
#include "process_runner.h"
#include "tests/ui_screen_fixture.h"
#include "ui/directory_chooser.h"
#include "ui/mesh_dialogs.h"
#include "ui/prompts.h"

using namespace screen_test;

namespace {

void Compare(const std::string& name) {
    std::vector<uint32_t> fresh;
    int w = 0, h = 0;
    ASSERT_TRUE(platform::HookedCapture(fresh, w, h)) << name;
    std::string path = std::string(TARVIK_SOURCE_DIR) + "/tests/reference/" + name + ".png";
    const char* update = std::getenv("TARVIK_UPDATE_REFERENCES");
    if (update != nullptr && std::string(update) == "1") {
        ASSERT_TRUE(platform::WritePng(path, fresh.data(), w, h)) << path;
        return;
    }
    std::vector<uint32_t> reference;
    int rw = 0, rh = 0;
    ASSERT_TRUE(platform::ReadPng(path, reference, rw, rh)) << path;
    ASSERT_EQ(rw, w) << name;
    ASSERT_EQ(rh, h) << name;
    for (size_t k = 0; k < fresh.size(); ++k)
        ASSERT_EQ(fresh[k], reference[k]) << name << " differs first at " << k % w << "," << k / w;
}

}  // namespace

TEST(ReferenceScreens, MainAndZoomScreensInEveryMode) {
    int side = 1;
    for (const ModeCase& m : kModes) {
        SetUpScreen(m.word);
        DrawMainScreen();
        Compare(std::string("main_") + m.name);
        ZoomTo(side);
        Compare(std::string("zoom") + std::to_string(side) + "_" + m.name);
        side = 3 - side;
    }
}

// The colour display: interface greys 1..3, the images' colours from 4 and 66, the mesh above.
TEST(ReferenceScreens, MainScreenInTheColourDisplay) {
    SetUpScreen("/800", 1);
    DrawMainScreen();
    Compare("main_colour_800");
}

namespace {

// The dialogs list a directory of fixed contents, "dialogs" in a directory of this test
// process's own; the chooser and the name prompt show it by that relative name.
void MakeDialogDir(const std::string& base) {
    namespace fs = std::filesystem;
    fs::create_directories(base + "/dialogs/save");
    for (const char* d : {"Alpha", "beta", "a_directory_name_much_wider_than_its_field", "d1", "d2",
                          "d3", "d4", "d5", "d6", "d7", "d8"})
        fs::create_directories(base + "/dialogs/" + d);
    for (const char* f :
         {"face.v2.msh", "CAT.MSH", "long_mesh_file_name_wider_than_the_list.msh", "m1.msh"})
        std::ofstream(base + "/dialogs/" + f) << "x";
}

// A shot the script took against its reference (or written as the reference). Pixels inside
// the layout rectangle `mask` are left out on both sides (and blanked in the reference).
void CompareShot(const std::string& name, const std::string& shot, LayoutRect mask = {}) {
    std::vector<uint32_t> fresh;
    int w = 0, h = 0;
    ASSERT_TRUE(platform::ReadPng(shot, fresh, w, h)) << shot;
    auto blank = [&](std::vector<uint32_t>& pixels) {
        for (int y = LayoutToPixel(mask.y1); y < LayoutToPixel(mask.y2); ++y)
            for (int x = LayoutToPixel(mask.x1); x < LayoutToPixel(mask.x2); ++x)
                pixels[static_cast<size_t>(y) * w + x] = 0;
    };
    blank(fresh);
    std::string path = std::string(TARVIK_SOURCE_DIR) + "/tests/reference/" + name + ".png";
    const char* update = std::getenv("TARVIK_UPDATE_REFERENCES");
    if (update != nullptr && std::string(update) == "1") {
        ASSERT_TRUE(platform::WritePng(path, fresh.data(), w, h)) << path;
        return;
    }
    std::vector<uint32_t> reference;
    int rw = 0, rh = 0;
    ASSERT_TRUE(platform::ReadPng(path, reference, rw, rh)) << path;
    ASSERT_EQ(rw, w) << name;
    ASSERT_EQ(rh, h) << name;
    blank(reference);
    for (size_t k = 0; k < fresh.size(); ++k)
        ASSERT_EQ(fresh[k], reference[k]) << name << " differs first at " << k % w << "," << k / w;
}

}  // namespace

// The chooser scrolled by one with a name selected, the load dialog with a file chosen, and the
// name prompt over the chooser with a name typed.
TEST(ReferenceScreens, MeshDialogs) {
    std::string base = MakeTempDir();
    MakeDialogDir(base);
    image_test::TempDir shots;
    std::string kept = platform::CurrentDirectory();
    ASSERT_EQ(platform::ChangeDirectory(base), 0);
    for (const ModeCase& m : {kModes[0], kModes[3]}) {
        SetUpScreen(m.word);
        DrawMainScreen();
        std::string chooser = shots / (std::string("chooser_") + m.name + ".png");
        settings.outputDir = "dialogs";
        UseScriptText("move 320 240\nclick 340 320\nclick 243 208\nmove 420 300\nwait 1\nshot " +
                      chooser + "\nclick 370 225\n");
        EXPECT_EQ(ChooseDirectory(), -1);
        platform::ClearScript();
        CompareShot(std::string("chooser_") + m.name, chooser);

        std::string prompt = shots / (std::string("save_prompt_") + m.name + ".png");
        settings.meshDir = "dialogs/save";
        UseScriptText(
            "move 320 240\nclick 370 200\ntype face1\nwait 1\nshot " + prompt +
            "\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\nkey "
            "Enter\nkey Space\n");
        SaveMeshCommand();
        platform::ClearScript();
        CompareShot(std::string("save_prompt_") + m.name, prompt);

        // The load dialog opens on the current directory and shows its full path, which differs
        // from run to run: that field is left out.
        ASSERT_EQ(platform::ChangeDirectory("dialogs"), 0);
        std::string load = shots / (std::string("load_") + m.name + ".png");
        UseScriptText("move 320 240\nclick 328 208\nmove 500 300\nwait 1\nshot " + load +
                      "\nclick 455 225\n");
        LoadMeshDialog();
        platform::ClearScript();
        ASSERT_EQ(platform::ChangeDirectory(base), 0);
        CompareShot(std::string("load_") + m.name, load, {108 + 14, 135 + 24, 108 + 177, 135 + 41});
    }
    platform::ChangeDirectory(kept);
}
