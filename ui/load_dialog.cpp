/*
 * Runs the load dialog from start to end, then puts back the current directory, the screen and the
 * listing's file type for the code that follows.
 */
#include "ui/load_dialog.h"

#include "image/frame_name.h"
#include "platform/dos_directory.h"
#include "ui/dir_listing.h"
#include "ui/file_dialog.h"
#include "ui/main_screen.h"
#include "ui/pointer.h"

std::string ChooseFileToLoad(bool pictures) {
    FileDialog d = LoadDialog();
    d.keptDir = platform::CurrentDirectory();
    dirListing.pictures = pictures;
    ReadDirectory();
    KeepUnderPopup(108, 135, 538, 350);
    HidePointer();
    DrawFileDialog(d);
    ShowPointer();
    const int result = RunFileDialog(d);
    std::string path;
    const NameList& files = dirListing.files;
    // The path must be built before ReleaseListing gives up the listing; closing with no valid
    // selection yields an empty path, like Cancel.
    if (result == 0 && files.selected >= 0 && files.selected < files.count)
        path = JoinPath(dirListing.listedDir, files.names[static_cast<size_t>(files.selected)]);
    platform::ChangeDirectory(d.keptDir);
    HidePointer();
    PutBackUnderPopup(108, 135, 538, 350);
    ShowPointer();
    ReleaseListing();
    dirListing.pictures = false;  // the other dialogs list mesh files
    return path;
}
