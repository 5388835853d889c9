#include "app/picture_drop.h"

#include <string>

#include "app/edit_commands.h"
#include "base/settings.h"
#include "image/picture_loader.h"
#include "platform/backend.h"
#include "ui/load_dialog.h"
#include "ui/message_box.h"
#include "ui/options_dialog.h"
#include "ui/pointer.h"
#include "ui/video_modes.h"

bool ReplacePictureFromFile(const std::string& path, int image) {
    std::string message;
    if (!ReplacePicture(path, image, message)) {
        ShowMessageBox(message);
        return false;
    }
    (image == 1 ? settings.leftImagePath : settings.rightImagePath) = path;
    ApplyColourDisplay();
    RenewMorphView();
    ShowPictureNames();
    return true;
}

namespace {

std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The picture of the half of the screen at layout column x, or the one a zoom shows.
int PictureAt(int x) {
    if (settings.zoomState == LeftOnly) return 1;
    if (settings.zoomState == RightOnly) return 2;
    return x < 320 ? 1 : 2;
}

}  // namespace

void ShowPictureNames() {
    const std::string title = "TARVIK 2.0 - " + BaseName(settings.leftImagePath) + " and " +
                              BaseName(settings.rightImagePath);
    platform::CurrentBackend().SetTitle(title.c_str());
}

void HandleDrop(const platform::FileDrop& drop) {
    // Of several files dropped at once the first is taken: one panel holds one picture.
    ReplacePictureFromFile(drop.paths.front(), PictureAt(PixelToLayout(drop.x)));
}

void OpenPictureCommand() {
    const int image = PictureAt(pointer.x);
    const std::string path = ChooseFileToLoad(true);
    if (!path.empty()) ReplacePictureFromFile(path, image);
}
