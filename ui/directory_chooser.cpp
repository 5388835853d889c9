#include "ui/directory_chooser.h"

#include "base/settings.h"
#include "platform/dos_directory.h"
#include "ui/file_dialog.h"
#include "ui/pointer.h"

int ChooseDirectory() {
    FileDialog d = DirectoryChooserDialog();
    d.keptDir = platform::CurrentDirectory();
    bool entered = platform::ChangeDirectory(settings.outputDir) == 0;
    ReadDirectory();
    platform::ChangeDirectory(d.keptDir);
    // The directory as the user gave it; when it could not be entered, the one really listed.
    if (entered) dirListing.listedDir = settings.outputDir;
    HidePointer();
    DrawFileDialog(d);
    ShowPointer();
    int result = RunFileDialog(d);
    if (result == 0) settings.outputDir = dirListing.listedDir;
    ReleaseListing();
    ShowPointer();
    return result;
}
