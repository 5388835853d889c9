#include "ui/text_entry.h"

#include <cstring>

#include "platform/keyboard.h"
#include "ui/fonts.h"
#include "ui/frames.h"
#include "ui/palette.h"

void EditText(char* buffer, int x, int y) {
    int length = 0;
    buffer[0] = '\0';
    for (;;) {
        int key = platform::ReadKey();
        if (key >= 'a' && key <= 'z') key = key - 'a' + 'A';
        // A key source that can never deliver (code 0) ends the entry as Enter would, so an
        // unattended run cannot wait here for ever.
        if (key == platform::kKeyEnter || key == 0) return;
        // The editing keys of the main screen type nothing here.
        if (key > 255 || key == platform::kKeyCtrlY || key == platform::kKeyCtrlZ) continue;
        if (key == platform::kKeyBackspace) {
            if (length > 0) {
                FillArea(x, y, x + TextWidth(buffer), y + 15, uiColors.face);
                buffer[--length] = '\0';
            }
        } else if (length < kEditTextLimit) {
            buffer[length++] = static_cast<char>(key);
            buffer[length] = '\0';
        }
        DrawText(x, y, buffer);
    }
}
