// Check boxes and check-box groups.
#pragma once

#include <cstdint>

constexpr int kMaxCheckboxes = 10;

struct CheckboxGroup {
    uint8_t count = 0;
    uint8_t state[kMaxCheckboxes] = {};
    int16_t x[kMaxCheckboxes] = {};
    int16_t y[kMaxCheckboxes] = {};
    const char* label[kMaxCheckboxes] = {};
};

// A box is 15 x 15; its label is drawn 22 units right of its left edge and 1 unit lower.
void DrawCheckbox(int x, int y, const char* label, int checked);
void DrawCheckboxGroup(const CheckboxGroup& group);
// Toggles the box under the pointer when the left button alone is down, then waits for its
// release. `buttons` is the state the caller has just read with the pointer's position: a read
// of its own could meet a press whose position the pointer does not hold yet.
void ClickCheckboxGroup(CheckboxGroup& group, int16_t buttons);
