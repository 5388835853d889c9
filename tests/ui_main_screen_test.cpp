#include <cstdlib>

#include "platform/png_file.h"
#include "tests/ui_screen_fixture.h"

using namespace screen_test;

namespace {

std::string ShotPath(const char* name) { return ::testing::TempDir() + name; }

}  // namespace

TEST(MainScreen, DrawsInEveryMode) {
    for (const ModeCase& m : kModes) {
        SetUpScreen(m.word);
        DrawMainScreen();
        std::string path = ShotPath((std::string("main_") + m.name + ".png").c_str());
        ASSERT_TRUE(platform::WriteScreenshot(path.c_str())) << m.name;
        ZoomTo(2);
        path = ShotPath((std::string("zoom_") + m.name + ".png").c_str());
        ASSERT_TRUE(platform::WriteScreenshot(path.c_str())) << m.name;
    }
}
