// Push buttons and button groups.
#pragma once

#include <cstdint>

constexpr int kMaxButtons = 20;

struct ButtonGroup {
    uint8_t count = 0;
    int16_t x[kMaxButtons] = {};
    int16_t y[kMaxButtons] = {};
    const char* label[kMaxButtons] = {};
};

// A button is TextWidth(label) + 10 wide and 18 high.
int ButtonWidth(const char* label);
// The first button whose rectangle holds layout point (x, y), edges included; -1 for none.
int ButtonAt(const ButtonGroup& group, int x, int y);

void DrawButton(int x, int y, const char* label, int pressed);
void DrawButtonGroup(ButtonGroup group);
// The button the current click activates: a left click on release inside it, a right click at
// once; -1 when no button is under the pointer or the press was withdrawn by leaving it.
int ClickButtonGroup(ButtonGroup group);
