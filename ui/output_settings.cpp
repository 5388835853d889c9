#include "ui/output_settings.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/settings.h"
#include "platform/dos_directory.h"
#include "platform/graphics_library.h"
#include "platform/keyboard.h"
#include "ui/buttons.h"
#include "ui/fonts.h"
#include "ui/frames.h"
#include "ui/palette.h"
#include "ui/pointer.h"
#include "ui/text_entry.h"

namespace {

constexpr const char* kFieldLabel = "      ";
constexpr const char* kPrompt = "Enter TGA prefix:";
constexpr size_t kPrefixChars = 4;

// The entry box with its shadow: the whole rectangle 5 units down and right, half black.
void DrawEntryBox(const char* text) {
    static const uint8_t kHalftone[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    platform::GfxSetFillMask(kHalftone);
    FillArea(175, 155, 499, 178, 0);
    platform::GfxSetFillMask(nullptr);
    FillArea(170, 150, 494, 173, uiColors.face);
    DrawFrame(170, 150, 495, 173);
    DrawText(172, 154, text);
}

}  // namespace

void DrawPrefixField() {
    DrawButton(150, 295, kFieldLabel, 0);
    const std::string& prefix = settings.tgaPrefix;
    DrawText(155 + TextWidth(kFieldLabel) / 2 - TextWidth(prefix) / 2, 297, prefix);
    DrawText(223, 296, "Prefix for output TGA files");
}

int PointerInPrefixField() {
    return PointerIn(150, 295, 165 + TextWidth(kFieldLabel), 313);
}

void EnterTgaPrefix() {
    HidePointer();
    DrawEntryBox(kPrompt);
    char line[kEditTextLimit + 1] = {};
    EditText(line, 175 + TextWidth(kPrompt), 154);
    // A separator would put the frames into another directory than the chosen one: the line
    // is refused, and the user is told so before the dialog comes back.
    if (std::strchr(line, platform::kPathSeparator) != nullptr) {
        DrawEntryBox("No \"/\" in a prefix! Press a key.");
        platform::ReadKey();
        return;
    }
    settings.tgaPrefix.assign(line, std::min(std::strlen(line), kPrefixChars));
}
