#include "app/last_meshes.h"
#include "app/main_loop.h"
#include "base/exit_codes.h"
#include "base/program_end.h"
#include "base/settings.h"
#include "base/text_mode.h"
#include "platform/keyboard.h"
#include "ui/fonts.h"
#include "ui/frames.h"
#include "ui/palette.h"
#include "ui/pointer.h"
#include "ui/screen_area.h"

void QuitPrompt() {
    platform::FlushKeys();
    uint8_t* block = nullptr;
    HidePointer();
    if (settings.mode256)
        SaveScreenArea(120, 150, 505, 183);
    else
        block = SaveScreenBlock(120, 150, 500, 178);
    DrawShadow(120, 150, 494, 173);
    // Filled up to the frame: at 1024x768 units 494 and 495 are two pixels apart, and a fill
    // that stopped at 494 would leave a column of the picture inside the box.
    FillArea(120, 150, 495, 173, uiColors.face);
    DrawFrame(120, 150, 495, 173);
    const char* text = "Do you really want to quit? (Y/N)";
    DrawText(305 - TextWidth(text) / 2, 154, text);
    int key = platform::ReadKey();
    if (key >= 'a' && key <= 'z') key = key - 'a' + 'A';
    if (key == 'Y') {
        ReturnToTextMode();
        KeepLastMeshes();
        EndProgram(kExitQuit);
    }
    if (settings.mode256)
        RestoreScreenArea(120, 150, 505, 183);
    else
        RestoreScreenBlock(120, 150, block);
    ShowPointer();
}
