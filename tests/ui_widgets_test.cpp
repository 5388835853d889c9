/*
 * Draws the interface's widgets on the test screen and checks the result by colour index.
 * Typically a test sets a mode with SetUpScreen, takes a snapshot with ScreenIndexes, runs a
 * widget and compares pixels or whole snapshots; FirstDifference is empty when two agree. Widgets
 * that wait for input get it from a script loaded before the call. Mode, palette, pointer and
 * script are global, so loops that draw set the mode anew for each case.
 */
#include <cstring>

#include "platform/keyboard.h"
#include "platform/png_file.h"
#include "platform/script.h"
#include "platform/svga_kit.h"
#include "platform/timer.h"
#include "process_runner.h"
#include "tests/ui_screen_fixture.h"
#include "ui/buttons.h"
#include "ui/checkboxes.h"
#include "ui/frames.h"
#include "ui/palette.h"
#include "ui/prompts.h"
#include "ui/screen_area.h"
#include "ui/scroll_list.h"
#include "ui/text_entry.h"

using namespace screen_test;

namespace {

// The pointer and the driver both at layout (x, y) of the 640-pixel screen.
void PointAt(int x, int y, int buttons) {
    // The image comes off before the position changes and goes back after, so it is erased where
    // it was drawn and not at the new place.
    HidePointer();
    // The driver counts in pixels and the pointer in layout units; the same numbers serve both
    // only at 640, where a unit is a pixel.
    platform::MouseMoveTo(x, y);
    platform::MouseSetButtons(buttons);
    pointer.x = static_cast<int16_t>(x);
    pointer.y = static_cast<int16_t>(y);
    ShowPointer();
}

// Both buttons cover y 200 to 218. Their place in the arrays is the index ButtonAt and
// ClickButtonGroup return.
ButtonGroup TwoButtons() {
    ButtonGroup g;
    g.count = 2;
    g.x[0] = 100;
    g.y[0] = 200;
    g.label[0] = "Load";
    g.x[1] = 300;
    g.y[1] = 200;
    g.label[1] = "Copy 1->2";
    return g;
}

}  // namespace

TEST(Widgets, PointerInIncludesItsEdges) {
    struct Case {
        int x, y, inside;
    } cases[] = {{10, 20, 1}, {30, 40, 1}, {10, 40, 1}, {30, 20, 1}, {9, 30, 0},
                 {31, 30, 0}, {20, 19, 0}, {20, 41, 0}, {20, 30, 1}};
    for (const auto& c : cases) {
        pointer.x = static_cast<int16_t>(c.x);
        pointer.y = static_cast<int16_t>(c.y);
        EXPECT_EQ(PointerIn(10, 20, 30, 40), c.inside) << c.x << "," << c.y;
    }
}

TEST(Widgets, ButtonGeometry) {
    SetUpScreen("/640");
    ButtonGroup g = TwoButtons();
    // Measured from the font, so that the cases below sit on the true edge: 100 + w0 is the last
    // column inside and 101 + w0 the first outside.
    int w0 = TextWidth("Load") + 10, w1 = TextWidth("Copy 1->2") + 10;
    EXPECT_EQ(ButtonWidth("Load"), w0);
    EXPECT_GT(w0, 30);
    struct Case {
        const char* name;
        int x, y, expected;
    } cases[] = {
        {"top left", 100, 200, 0},       {"bottom right", 100 + w0, 218, 0},
        {"right of", 101 + w0, 210, -1}, {"below", 110, 219, -1},
        {"left of", 99, 210, -1},        {"second", 300 + w1, 200, 1},
        {"between", 250, 210, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(ButtonAt(g, c.x, c.y), c.expected) << c.name;
    EXPECT_EQ(TextWidth(""), 0);
}

// At 1024x768 the label sits 5 and 2 pixels from the button's corner, not 5 and 2 layout units.
TEST(Widgets, ButtonLabelOffsetIsInPixels) {
    // This mode has 1.6 pixels to a layout unit, so 100 becomes 160; a label offset scaled like
    // that would be 8 instead of 5.
    SetUpScreen("/1024");
    LoadPalette();
    platform::SvgaFillScreen(uiColors.face);
    DrawButton(100, 100, "Load", 0);
    std::vector<uint8_t> drawn = ScreenIndexes();
    platform::SvgaFillScreen(uiColors.face);
    platform::GfxSetColor(0);
    platform::GfxOutTextPixels(160 + 5, 160 + 2, "Load");
    std::vector<uint8_t> label = ScreenIndexes();
    int w = TextWidth("Load");
    int X2 = LayoutToPixel(100 + w + 10), Y2 = LayoutToPixel(118);
    int black = 0;
    // Starting at 161 and stopping short of X2 and Y2 keeps the frame's own pixels out of the
    // comparison.
    for (int y = 161; y < Y2; ++y)
        for (int x = 161; x < X2; ++x) {
            size_t k = static_cast<size_t>(y) * 1024 + x;
            // Only black or not black is compared, so the letters must agree in shape and place.
            ASSERT_EQ(drawn[k] == 0, label[k] == 0) << x << "," << y;
            black += drawn[k] == 0;
        }
    // Without this, two pictures with no label at all would pass as equal.
    EXPECT_GT(black, 40);
    // The raised frame: light on top and left, dark on the bottom and right.
    EXPECT_EQ(drawn[160 * 1024 + 170], uiColors.light);
    EXPECT_EQ(drawn[170 * 1024 + 160], uiColors.light);
    EXPECT_EQ(drawn[static_cast<size_t>(Y2) * 1024 + 170], uiColors.dark);
    EXPECT_EQ(drawn[170 * 1024 + X2], uiColors.dark);
    // Pressed: the edges are sunken (face XOR light, face XOR dark) and the label moves.
    DrawButton(100, 100, "Load", 1);
    std::vector<uint8_t> pressed = ScreenIndexes();
    // In 256-colour modes DrawButton XORs a raised frame over the face, so each edge holds the
    // face's index combined with the raised colour's.
    EXPECT_EQ(pressed[160 * 1024 + 170], uiColors.face ^ uiColors.light);
    EXPECT_EQ(pressed[static_cast<size_t>(Y2) * 1024 + 170], uiColors.face ^ uiColors.dark);
    EXPECT_NE(FirstDifference(pressed, drawn), "");
    DrawButton(100, 100, "Load", 0);
    EXPECT_EQ(FirstDifference(ScreenIndexes(), drawn), "");
}

// Pressed, a button's top and left edges are darker than its face and its bottom and right
// edges lighter, in every mode and display scheme. The interface colours' indexes rise with
// their brightness in every scheme (16 colours: the greys 0..7), so indexes are compared.
TEST(Widgets, PressedButtonsLookSunkenInEveryMode) {
    struct Case {
        const char* name;
        const char* word;
        int colorDisplay;
    } cases[] = {{"1024 grey", "/1024", 0},
                 {"800 colour", "/800", 1},
                 {"640 grey", "/640", 0},
                 {"640-16", "/640-16", 0}};
    // The 16-colour case takes DrawButton's DrawSunkenFrame branch and the others its XOR branch,
    // so both ways of sinking the edges are covered.
    for (const Case& c : cases) {
        SetUpScreen(c.word, c.colorDisplay);
        DrawMainScreen();
        HidePointer();
        int w = TextWidth("Load");
        DrawButton(100, 100, "Load", 1);
        std::vector<uint8_t> s = ScreenIndexes();
        int width = platform::videoAdapter.width;
        auto at = [&](int x, int y) {
            return static_cast<int>(s[static_cast<size_t>(y) * width + x]);
        };
        int X1 = LayoutToPixel(100), Y1 = LayoutToPixel(100), X2 = LayoutToPixel(110 + w),
            Y2 = LayoutToPixel(118);
        int midX = X1 + 3, midY = (Y1 + Y2) / 2;
        int face = uiColors.face;
        EXPECT_LT(at(midX, Y1), face) << c.name << ": top edge";
        EXPECT_LT(at(X1, midY), face) << c.name << ": left edge";
        EXPECT_GT(at(midX, Y2), face) << c.name << ": bottom edge";
        EXPECT_GT(at(X2, midY), face) << c.name << ": right edge";
        DrawButton(100, 100, "Load", 0);
        s = ScreenIndexes();
        EXPECT_EQ(at(midX, Y1), uiColors.light) << c.name << ": raised again";
        EXPECT_EQ(at(midX, Y2), uiColors.dark) << c.name;
    }
}

// ClickButtonGroup blocks until the button is let go or the pointer leaves, so the script plays
// the hand. In the first case (112, 207) is still within 200 to 218, and the release gives 0. In
// the dragged cases y 260 is past 218, which ends the call with -1 at that look; coming back later
// changes nothing.
TEST(Widgets, ClickButtonGroupActsOnReleaseInside) {
    struct Case {
        const char* name;
        int startButtons;
        int startX, startY;
        const char* script;
        int expected;
    } cases[] = {
        {"release inside", 1, 110, 205, "move 112 207\nrelease\n", 0},
        {"second button", 1, 305, 210, "release\n", 1},
        {"dragged off, released outside", 1, 110, 205, "move 110 260\nwait 1\nrelease\n", -1},
        {"left and came back", 1, 110, 205, "move 110 260\nwait 1\nmove 110 205\nwait 1\nrelease\n",
         -1},
        {"right click at once", 2, 110, 205, "", 0},
        {"nothing under the pointer", 1, 50, 50, "release\n", -1},
    };
    for (const auto& c : cases) {
        SetUpScreen("/640");
        DrawMainScreen();
        ButtonGroup g = TwoButtons();
        DrawButtonGroup(g);
        PointAt(c.startX, c.startY, c.startButtons);
        UpdatePointer();
        HidePointer();
        std::vector<uint8_t> raised = ScreenIndexes();
        ShowPointer();
        // The right click needs no script: the loop goes on only while the state is exactly 1, so
        // 2 ends it after one look.
        if (*c.script) UseScriptText(c.script);
        EXPECT_EQ(ClickButtonGroup(g), c.expected) << c.name;
        HidePointer();
        EXPECT_EQ(FirstDifference(ScreenIndexes(), raised), "")
            << c.name << ": the button is raised again";
        // A case can return before its script is used up, as with nothing under the pointer, and
        // the rest must not reach the next case.
        platform::ClearScript();
    }
}

TEST(Widgets, CheckboxDrawingAndToggling) {
    SetUpScreen("/640");
    DrawMainScreen();
    CheckboxGroup g;
    g.count = 2;
    g.x[0] = 100;
    g.y[0] = 100;
    g.label[0] = "Resample";
    g.x[1] = 100;
    g.y[1] = 130;
    g.label[1] = "Text";
    g.state[1] = 1;
    platform::GfxSetColor(uiColors.face);
    platform::GfxRectangle(true, 90, 90, 300, 160);
    DrawCheckboxGroup(g);
    std::vector<uint8_t> start = ScreenIndexes();
    auto px = [&](const std::vector<uint8_t>& s, int lx, int ly) {
        return s[static_cast<size_t>(ly) * 640 + lx];
    };
    EXPECT_EQ(px(start, 107, 137), 0);              // diagonal of the checked box
    EXPECT_EQ(px(start, 107, 107), uiColors.face);  // the unchecked box's inside is left alone
    EXPECT_EQ(px(start, 100, 110), uiColors.light);
    EXPECT_EQ(px(start, 115, 110), uiColors.dark);
    EXPECT_EQ(px(start, 107, 115), uiColors.dark);  // bottom edge, 15 units down
    EXPECT_EQ(px(start, 107, 100), uiColors.light);
    {
        // The same screen drawn by hand: the frame 15 x 15, the label 22 right and 1 down.
        std::vector<uint8_t> keep = ScreenIndexes();
        platform::GfxSetColor(uiColors.face);
        platform::GfxRectangle(true, 90, 90, 300, 160);
        DrawFrame(100, 100, 115, 115);
        DrawText(122, 101, "Resample");
        platform::GfxSetColor(0);
        platform::GfxMoveTo(100, 130);
        platform::GfxLineTo(115, 145);
        platform::GfxMoveTo(115, 130);
        platform::GfxLineTo(100, 145);
        DrawFrame(100, 130, 115, 145);
        DrawText(122, 131, "Text");
        EXPECT_EQ(FirstDifference(ScreenIndexes(), keep), "");
    }
    for (int pass = 0; pass < 2; ++pass) {
        // (115, 115) is the box's far corner, 15 units from (100, 100), so the click also shows
        // that the edge counts as inside.
        PointAt(LayoutToPixel(115), LayoutToPixel(115), 1);
        // PointAt stored pixels here, while the widget compares in layout units.
        pointer.x = 115;
        pointer.y = 115;
        UseScriptText("wait 1\nrelease\n");
        ClickCheckboxGroup(g, ReadMouse(0));
        platform::ClearScript();
        EXPECT_EQ(g.state[0], pass == 0 ? 1 : 0);
        EXPECT_EQ(g.state[1], 1);
        HidePointer();
        std::vector<uint8_t> now = ScreenIndexes();
        EXPECT_EQ(px(now, 107, 107), pass == 0 ? 0 : uiColors.face);
        if (pass == 1) {
            EXPECT_EQ(FirstDifference(now, start), "") << "toggled twice";
        }
    }
}

// EditText reads keys until Enter, stores upper case and keeps 13 characters: of the 16 typed in
// the first case, n, o and p are dropped. Backspace on an empty text does nothing.
TEST(Widgets, EditTextLimitAndUpperCase) {
    struct Case {
        const char* name;
        const char* script;
        const char* expected;
    } cases[] = {
        {"fourteenth ignored", "type abcdefghijklmnop\nkey Enter\n", "ABCDEFGHIJKLM"},
        {"backspace", "type ab\nkey Backspace\ntype c\nkey Enter\n", "AC"},
        {"empty", "key Backspace\nkey Enter\n", ""},
        {"mixed", "type m1.Msh\nkey Enter\n", "M1.MSH"},
    };
    for (const auto& c : cases) {
        SetUpScreen("/640");
        DrawMainScreen();
        HidePointer();
        FillArea(100, 100, 300, 120, uiColors.face);
        std::vector<uint8_t> blank = ScreenIndexes();
        UseScriptText(c.script);
        // One place more than the limit, for the closing zero. The old text must not survive: the
        // empty case ends as "".
        char buffer[kEditTextLimit + 1] = "garbage";
        EditText(buffer, 105, 102);
        platform::ClearScript();
        EXPECT_STREQ(buffer, c.expected) << c.name;
        // The screen shows exactly the final text: what Backspace erased is gone.
        std::vector<uint8_t> edited = ScreenIndexes();
        // Puts the blank box back straight into video memory, without drawing calls. The snapshot
        // must not be larger than the frame; what it does not cover stays zero.
        platform::videoAdapter.frame.assign(platform::videoAdapter.frame.size(), 0);
        std::memcpy(platform::videoAdapter.frame.data(), blank.data(), blank.size());
        DrawText(105, 102, c.expected);
        EXPECT_EQ(FirstDifference(ScreenIndexes(), edited), "") << c.name;
    }
}

TEST(Widgets, AskYesNoRestoresTheScreen) {
    struct Case {
        const char* word;
        const char* key;
        bool yes;
    } cases[] = {{"/640", "y", true},    {"/800", "Y", true},         {"/1024", "n", false},
                 {"/640-16", "y", true}, {"/640-16", "Enter", false}, {"/800", "Esc", false}};
    for (const auto& c : cases) {
        SetUpScreen(c.word);
        DrawMainScreen();
        HidePointer();
        std::vector<uint8_t> before = ScreenIndexes();
        std::string shot = ScratchPath("prompt.png");
        // A picture left by an earlier case would otherwise be read as this one's if no shot were
        // taken.
        std::remove(shot.c_str());
        // The shot comes before the key, so it is taken while the box still waits.
        UseScriptText("shot " + shot + "\nkey " + c.key + "\n");
        // The saved area must hold the shadow as well as the box. It leaves 10 units on the right
        // and below, and DrawShadow reaches 5 past a box.
        LayoutRect save{150, 180, 460, 240}, box{155, 185, 450, 230};
        EXPECT_EQ(AskYesNo(save, box, "Really quit?", 305), c.yes) << c.word << " " << c.key;
        // While it waited for the key the box was up: face inside, black text, a shadow.
        std::vector<uint32_t> rgb;
        int w = 0, h = 0;
        ASSERT_TRUE(platform::ReadPng(shot, rgb, w, h)) << c.word;
        // The palette has 6 bits a channel and the picture 8. Repeating the top bits keeps the
        // ends exact: 63 gives 252 | 3 = 255, 0 stays 0, and 32 gives 130.
        const uint8_t* face = platform::videoAdapter.dac.rgb[uiColors.face];
        uint32_t faceRgb = static_cast<uint32_t>(((face[0] << 2) | (face[0] >> 4)) << 16 |
                                                 ((face[1] << 2) | (face[1] >> 4)) << 8 |
                                                 ((face[2] << 2) | (face[2] >> 4)));
        auto at = [&](int lx, int ly) {
            return rgb[static_cast<size_t>(LayoutToPixel(ly)) * w + LayoutToPixel(lx)];
        };
        EXPECT_EQ(at(160, 225), faceRgb) << c.word;
        int black = 0;
        for (int ly = 189; ly < 205; ++ly)
            for (int lx = 250; lx < 360; ++lx) black += at(lx, ly) == 0;
        EXPECT_GT(black, 30) << c.word << ": the question is drawn";
        platform::ClearScript();
        HidePointer();
        EXPECT_EQ(FirstDifference(ScreenIndexes(), before), "") << c.word << " " << c.key;
    }
}

TEST(Widgets, ScrollListMovesByOneStep) {
    // Regions of seven and of eight steps (a list's rows): all steps but the uncovered one move.
    for (const char* word : {"/800", "/640-16", "/1024"}) {
        for (int steps : {7, 8})
            for (int step : {18, -18}) {
                SetUpScreen(word);
                int s = ScrollStepPixels();
                // 18 layout units are 22.5 pixels at 800 and 28.8 at 1024, but rows move by whole
                // pixels: 22 and 29.
                EXPECT_EQ(s, settings.screenWidth == 800    ? 22
                             : settings.screenWidth == 1024 ? 29
                                                            : 18);
                int X1 = LayoutToPixel(100), X2 = LayoutToPixel(300);
                int Y1 = LayoutToPixel(100), Y2 = Y1 + steps * s - 1;
                // ScrollList takes layout units, so this looks for the largest y2 whose pixel does
                // not pass Y2, starting one higher. Y2 then becomes what that y2 maps to, which
                // can fall short of the last full step.
                int y2 = PixelToLayout(Y2) + 1;
                while (LayoutToPixel(y2) > Y2) --y2;
                Y2 = LayoutToPixel(y2);
                // Indexes 1 to 13, which leaves 14 for the fill. Moving by 18, 22 or 29 rows
                // changes the sum by 90, 110 or 145, none a multiple of 13, so a row that failed
                // to move cannot match.
                auto code = [](int x, int y) {
                    return static_cast<uint8_t>((x * 3 + y * 5) % 13 + 1);
                };
                for (int y = 0; y < Y2 + 40; ++y)
                    for (int x = 0; x < X2 + 10; ++x) {
                        platform::GfxSetColor(code(x, y));
                        platform::GfxSetPixel(x, y);
                    }
                ScrollList(100, 100, 300, y2, step, 14);
                for (int y = Y1; y <= Y2; ++y)
                    for (int x = X1; x <= X2; ++x) {
                        int got = platform::GfxGetPixel(x, y);
                        // A positive step moves the rows down and uncovers Y1 to Y1 + s - 1. A
                        // negative one moves them up and uncovers Y2 - s to Y2.
                        bool filled = step > 0 ? y < Y1 + s : y >= Y2 - s;
                        int expected = filled ? 14 : code(x, step > 0 ? y - s : y + s);
                        ASSERT_EQ(got, expected) << word << " " << steps << " steps, step " << step
                                                 << " at " << x << "," << y;
                    }
            }
    }
}

// A popup's area is widened by two pixels; at the screen's edges that reaches past it, and the
// area must still come back exactly.
TEST(Widgets, ScreenAreaAtTheEdgesComesBack) {
    struct Case {
        const char* word;
        LayoutRect area;
    } cases[] = {
        {"/1024", {0, 0, 200, 60}}, {"/800", {440, 420, 640, 480}}, {"/640", {0, 300, 640, 480}}};
    for (const auto& c : cases) {
        SetUpScreen(c.word);
        DrawMainScreen();
        HidePointer();
        std::vector<uint8_t> before = ScreenIndexes();
        SaveScreenArea(c.area.x1, c.area.y1, c.area.x2, c.area.y2);
        // Overwrites what was saved, so that a restore that did nothing would fail the comparison.
        FillArea(c.area.x1, c.area.y1, c.area.x2, c.area.y2, 7);
        RestoreScreenArea(c.area.x1, c.area.y1, c.area.x2, c.area.y2);
        EXPECT_EQ(FirstDifference(ScreenIndexes(), before), "") << c.word;
    }
}

TEST(Widgets, ShadowIsAHalftoneBesideAndBelow) {
    SetUpScreen("/640");
    LoadPalette();
    FillArea(0, 0, 640, 480, uiColors.face);
    DrawShadow(100, 100, 200, 150);
    for (int y = 90; y < 170; ++y)
        for (int x = 90; x < 220; ++x) {
            // Both strips start 5 units along their side, at 105, and end 5 past the box. Within
            // them (105, 150) has an odd sum and is black, while (106, 150) is even and keeps the
            // face colour.
            bool below = x >= 105 && x <= 205 && y >= 150 && y <= 155;
            bool beside = x >= 200 && x <= 205 && y >= 105 && y <= 150;
            bool dot = ((x + y) & 1) == 1;  // 55h on even rows: bits 6, 4, 2, 0 = odd columns
            int expected = (below || beside) && dot ? 0 : uiColors.face;
            ASSERT_EQ(platform::GfxGetPixel(x, y), expected) << x << "," << y;
        }
    // Filling is solid again afterwards.
    FillArea(300, 300, 310, 305, 9);
    // Two neighbours are checked, since a halftone still in force would miss one of them.
    EXPECT_EQ(platform::GfxGetPixel(300, 300), 9);
    EXPECT_EQ(platform::GfxGetPixel(301, 300), 9);
}

TEST(Widgets, UpdatePointerFollowsTheMouse) {
    struct Case {
        const char* word;
        int mouseX, mouseY;
        int layoutX, layoutY;
    } cases[] = {{"/1024", 1023, 767, 639, 479},
                 {"/1024", 0, 0, 0, 0},
                 {"/800", 412, 12, 329, 9},
                 {"/640-16", 639, 479, 639, 479},
                 {"/640", 5000, -3, 639, 0}};
    for (const auto& c : cases) {
        SetUpScreen(c.word);
        DrawMainScreen();
        platform::MouseMoveTo(c.mouseX, c.mouseY);
        UpdatePointer();
        EXPECT_EQ(pointer.x, c.layoutX) << c.word << " " << c.mouseX;
        EXPECT_EQ(pointer.y, c.layoutY) << c.word << " " << c.mouseY;
        // The image is drawn at the new place: hiding it leaves the screen as drawn.
        std::vector<uint8_t> shown = ScreenIndexes();
        HidePointer();
        std::vector<uint8_t> hidden = ScreenIndexes();
        EXPECT_NE(FirstDifference(shown, hidden), "") << c.word;
        ShowPointer();
        EXPECT_EQ(FirstDifference(ScreenIndexes(), shown), "") << c.word;
    }
}

// Without a driver ReadMouse hands back the state it was given, whatever the button is set to, so
// a polling caller keeps its last state.
TEST(Widgets, NoMouseDriverKeepsTheButtonState) {
    platform::SetBackend(platform::CreateHeadlessBackend(true));
    setenv("TARVIK_MOUSE", "0", 1);
    // The variable takes effect at a reset, so both changes to it are followed by one.
    platform::ResetMouse();
    platform::MouseSetButtons(1);
    EXPECT_EQ(ReadMouse(2), 2);
    EXPECT_EQ(ReadMouse(0), 0);
    // A loop that polls the absent mouse still lets the machine run: the clock moves. A long
    // wait keeps the script going, since a headless run without one ends at the first look.
    std::vector<platform::ScriptAction> actions;
    std::string error;
    ASSERT_TRUE(platform::ParseScript("wait 1000000\n", actions, error)) << error;
    platform::UseScript(actions);
    const uint32_t start = platform::TickCount();
    for (int i = 0; i < 100000; ++i) ReadMouse(0);
    EXPECT_GT(platform::TickCount(), start);
    // With the mouse back, the driver's state wins over the argument: 1 and not 2.
    unsetenv("TARVIK_MOUSE");
    platform::ResetMouse();
    platform::MouseSetButtons(1);
    EXPECT_EQ(ReadMouse(2), 1);
    platform::MouseSetButtons(0);
}
