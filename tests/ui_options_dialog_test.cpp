// The options dialog in process: the colour box maps the display copies again only when its
// state has changed on "Okay", and the screen under the dialog comes back.
#include <gtest/gtest.h>

#include "platform/script.h"
#include "tests/ui_screen_fixture.h"
#include "ui/options_dialog.h"

using namespace screen_test;

namespace {

int maps = 0;
void CountMap(int) {
    ++maps;
}

}  // namespace

TEST(OptionsDialog, ColourBoxMapsOnlyWhenChanged) {
    const struct {
        const char* name;
        const char* script;
        int colour;  // colorDisplay afterwards
        int maps;
    } cases[] = {
        {"toggled twice, Okay", "click 157 177\nclick 157 177\nclick 365 355\n", 0, 0},
        {"toggled once, Cancel", "click 157 177\nclick 440 355\n", 0, 0},
        {"toggled once, Okay", "click 157 177\nclick 365 355\n", 1, 1},
    };
    const MapPercentHooks kept = mapPercentHooks;
    for (const auto& c : cases) {
        SetUpScreen("/640");
        DrawMainScreen();
        HidePointer();
        std::vector<uint8_t> before = ScreenIndexes();
        std::vector<platform::ScriptAction> actions;
        std::string error;
        ASSERT_TRUE(platform::ParseScript(c.script, actions, error)) << error;
        platform::UseScript(actions);
        maps = 0;
        mapPercentHooks.drawLabel = CountMap;
        mapPercentHooks.drawValue = [](int, int) {};
        OptionsDialog();
        platform::ClearScript();
        mapPercentHooks = kept;
        HidePointer();
        EXPECT_EQ(settings.colorDisplay, c.colour) << c.name;
        EXPECT_EQ(maps, c.maps) << c.name;
        if (c.maps == 0) {
            EXPECT_EQ(FirstDifference(ScreenIndexes(), before), "") << c.name;
        }
    }
}
