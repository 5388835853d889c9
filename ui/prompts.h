// The yes/no prompt.
#pragma once

struct LayoutRect {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// Shows text in a shadowed box, centred on column `centre`, waits for one key and puts the
// screen back. Yes exactly when the key is "Y" (upper-cased).
bool AskYesNo(const LayoutRect& save, const LayoutRect& box, const char* text, int centre);
