#include "ui/file_dialog.h"

#include "platform/graphics_library.h"
#include "ui/fonts.h"
#include "ui/frames.h"
#include "ui/palette.h"
#include "ui/pointer.h"

namespace {

FileDialog Make(int X, int width, bool withFiles, int buttonX) {
    FileDialog d;
    d.X = X;
    d.Y = 135;
    d.width = width;
    d.withFiles = withFiles;
    d.buttons.count = 2;
    d.buttons.x[0] = d.buttons.x[1] = static_cast<int16_t>(buttonX);
    d.buttons.y[0] = 195;
    d.buttons.y[1] = 220;
    d.buttons.label[0] = "Okay";
    d.buttons.label[1] = "Cancel";
    return d;
}

// The right end of the listed directory's field: the file list's title column in the load
// dialog, else short of the frame.
int ListedDirEnd(const FileDialog& d) {
    return d.withFiles ? d.X + 175 : d.X + d.width - 5;
}

void DrawChosenFile(const FileDialog& d) {
    // Short of the frame's right edge, which the field would otherwise wipe out.
    FillArea(d.X + 185, d.Y + 26, d.X + 424, d.Y + 36, uiColors.face);
    const NameList& files = dirListing.files;
    if (files.selected < 0 || files.selected >= files.count) return;
    SelectFont(1);
    DrawClippedText(d.X + 185, d.Y + 26, d.X + 423,
                    files.names[static_cast<size_t>(files.selected)], 0);
    SelectFont(0);
}

}  // namespace

FileDialog DirectoryChooserDialog() {
    return Make(193, 255, false, 358);
}
FileDialog LoadDialog() {
    return Make(108, 425, true, 443);
}

ListWidget DirList(const FileDialog& d) {
    return ListWidget{d.X, d.Y, &dirListing.dirs, true};
}
ListWidget FileList(const FileDialog& d) {
    return ListWidget{d.X + 170, d.Y, &dirListing.files, false};
}

void DrawFileDialog(const FileDialog& d) {
    int X = d.X, Y = d.Y;
    DrawShadowedBox(X, Y, X + d.width, Y + d.height);
    DrawText(X + 10, Y + 10, "Directory");
    if (d.withFiles)
        DrawText(X + 180, Y + 10, dirListing.pictures ? "Picture file" : "Filename (*.MSH)");
    SelectFont(1);
    DrawClippedText(X + 15, Y + 26, ListedDirEnd(d), dirListing.listedDir, 0);
    SelectFont(0);
    DrawNameList(DirList(d));
    if (d.withFiles) {
        DrawNameList(FileList(d));
        DrawChosenFile(d);
    }
    DrawButtonGroup(d.buttons);
}

int RunFileDialog(FileDialog& d) {
    int16_t buttons = 0;
    for (;;) {
        buttons = ReadMouse(buttons);
        pointer.buttons = buttons;
        UpdatePointer();
        if (buttons == 1) {
            ListWidget dirs = DirList(d);
            RowClick r = ClickList(dirs);
            if (r == RowClick::Opened) {
                std::string name =
                    dirListing.dirs.names[static_cast<size_t>(dirListing.dirs.selected)];
                ListAnotherDirectory(name, d.keptDir);
                // Entered or not, the lists start afresh.
                dirListing.dirs.selected = -1;
                dirListing.dirs.firstVisible = 0;
                HidePointer();
                DrawFileDialog(d);
                ShowPointer();
                continue;
            }
            if (d.withFiles) {
                RowClick f = ClickList(FileList(d));
                // The list has waited for the release already; a second wait could take the
                // user's next click.
                if (f == RowClick::Opened) return 0;
                if (f == RowClick::Selected) {
                    HidePointer();
                    DrawChosenFile(d);
                    ShowPointer();
                }
            }
        }
        if (buttons == 1 || buttons == 2) {
            int b = ClickButtonGroup(d.buttons);
            if (b >= 0) {
                // A left click acts on its release; a right one at once, still held.
                if (buttons == 2) WaitForRelease();
                return b == 0 ? 0 : -1;
            }
        }
    }
}
