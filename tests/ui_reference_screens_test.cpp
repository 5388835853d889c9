// Fresh screenshots of the main and the zoom screen in each mode against committed references.
// TARVIK_UPDATE_REFERENCES=1 writes the references anew (look at every one before committing).
#include <cstdlib>

#include "platform/png_file.h"
#include "platform/screen_hooks.h"
#include "tests/ui_screen_fixture.h"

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
