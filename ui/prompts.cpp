/*
 * Asks a yes/no question over the current screen and puts the covered part back. The `save`
 * rectangle has to cover the box and its shadow, since only that area is restored.
 */
#include "ui/prompts.h"

#include <cstdint>

#include "base/settings.h"
#include "platform/keyboard.h"
#include "ui/fonts.h"
#include "ui/frames.h"
#include "ui/palette.h"
#include "ui/pointer.h"
#include "ui/screen_area.h"

bool AskYesNo(const LayoutRect& save, const LayoutRect& box, const char* text, int centre) {
    uint8_t* block = nullptr;
    // Hidden until after the restore, so the saved pixels do not contain the pointer's image.
    HidePointer();
    if (settings.mode256)
        SaveScreenArea(save.x1, save.y1, save.x2, save.y2);
    else
        block = SaveScreenBlock(save.x1, save.y1, save.x2, save.y2);
    DrawShadowedBox(box.x1, box.y1, box.x2, box.y2);
    DrawText(centre - TextWidth(text) / 2, box.y1 + 4, text);
    int key = platform::ReadKey();
    if (key >= 'a' && key <= 'z') key = key - 'a' + 'A';
    if (settings.mode256)
        RestoreScreenArea(save.x1, save.y1, save.x2, save.y2);
    else
        RestoreScreenBlock(save.x1, save.y1, block);
    ShowPointer();
    return key == 'Y';
}
