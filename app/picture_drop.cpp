#include "app/picture_drop.h"

#include <string>

#include "app/edit_commands.h"
#include "base/settings.h"
#include "image/picture_loader.h"
#include "ui/message_box.h"
#include "ui/options_dialog.h"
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
    return true;
}

void HandleDrop(const platform::FileDrop& drop) {
    int image = PixelToLayout(drop.x) < 320 ? 1 : 2;
    if (settings.zoomState == LeftOnly) image = 1;
    if (settings.zoomState == RightOnly) image = 2;
    // Of several files dropped at once the first is taken: one panel holds one picture.
    ReplacePictureFromFile(drop.paths.front(), image);
}
