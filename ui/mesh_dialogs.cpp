/*
 * Runs the save and load commands between the dialogs and the mesh file code. Saving goes from the
 * directory chooser to the name prompt and on to WriteMeshFile, while loading hands the chosen
 * path to ReadMeshFile. The file is written only after the covered screen is back and the pointer
 * shown, because a failed write opens a box of its own.
 */
#include "ui/mesh_dialogs.h"

#include "base/settings.h"
#include "image/frame_name.h"
#include "platform/dos_directory.h"
#include "platform/graphics_library.h"
#include "platform/keyboard.h"
#include "ui/directory_chooser.h"
#include "ui/file_dialog.h"
#include "ui/file_list.h"
#include "ui/fonts.h"
#include "ui/frames.h"
#include "ui/load_dialog.h"
#include "ui/main_screen.h"
#include "ui/mesh_file.h"
#include "ui/palette.h"
#include "ui/pointer.h"
#include "ui/screen_area.h"
#include "ui/text_entry.h"

namespace {

void RedrawMainScreen() {
    HidePointer();
    DrawMainScreen();
    ShowPointer();
}

// The name prompt's second line, in the list font: the hint, or why nothing was saved.
void PromptLine(const char* text) {
    FillArea(121, 170, 493, 186, uiColors.face);
    SelectFont(1);
    DrawClippedText(125, 173, 492, text, 0);
    SelectFont(0);
}

}  // namespace

const char* RejectedMeshName(const std::string& name) {
    if (name.empty()) return "No name given: nothing saved.";
    if (name.find(platform::kPathSeparator) != std::string::npos)
        return "A name cannot hold /: nothing saved.";
    if (name[0] == '.') return "A name cannot begin with a dot: nothing saved.";
    // The cast keeps bytes from 128 up, negative where char is signed, from counting as below 32.
    for (char c : name)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            return "A name cannot hold control keys: nothing saved.";
    return nullptr;
}

void SaveMeshCommand() {
    std::string keptOutputDir = settings.outputDir;
    // The chooser works on outputDir, so meshDir is lent to it there and the real output directory
    // is put back afterwards, on cancel too.
    settings.outputDir = settings.meshDir;
    KeepUnderPopup(120, 135, 499, 350);
    int chosen = ChooseDirectory();
    settings.meshDir = settings.outputDir;
    settings.outputDir = keptOutputDir;
    if (chosen == -1) {
        RedrawMainScreen();
        return;
    }
    HidePointer();
    DrawShadow(120, 150, 494, 188);
    // Filled up to the frame, as the quit prompt is: at 1024x768 units 494 and 495 are two
    // pixels apart.
    FillArea(120, 150, 495, 188, uiColors.face);
    DrawFrame(120, 150, 495, 188);
    const char* ask = "Enter file name:";
    DrawText(122, 154, ask);
    PromptLine("Do not add extention .MSH is used!");
    // Zeroed, so an entry that stores nothing reads as an empty name and is refused.
    char name[kEditTextLimit + 1] = {};
    EditText(name, TextWidth(ask) + 140, 154);
    const char* rejected = RejectedMeshName(name);
    if (rejected != nullptr) {
        PromptLine(rejected);
        platform::ReadKey();
    }
    PutBackUnderPopup(120, 135, 499, 350);
    ShowPointer();
    // The ending is added to whatever was typed: "face" gives face.msh, but "face.msh" gives
    // face.msh.msh.
    if (rejected == nullptr) WriteMeshFile(JoinPath(settings.meshDir, std::string(name) + ".msh"));
}

void LoadMeshDialog() {
    const std::string path = ChooseFileToLoad(false);
    if (!path.empty()) ReadMeshFile(path);
}
