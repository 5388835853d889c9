#include "ui/mesh_file.h"

#include <cstdint>
#include <vector>

#include "base/settings.h"
#include "mesh/edit_history.h"
#include "mesh/mesh_model.h"
#include "mesh/placed_points.h"
#include "platform/dos_files.h"
#include "platform/file_replacement.h"
#include "platform/keyboard.h"
#include "platform/terminal.h"
#include "ui/fonts.h"
#include "ui/frames.h"
#include "ui/image_panels.h"
#include "ui/main_screen.h"
#include "ui/mesh_overlay.h"
#include "ui/palette.h"
#include "ui/pointer.h"
#include "ui/screen_area.h"
#include "ui/warp_display.h"

namespace {

// The one-line box of a failed open or write, over the screen it keeps in the 256-colour modes;
// the 16-colour mode redraws the main screen when it closes. The kept area reaches past the
// shadow's right edge (500), as the quit prompt's does: (499, 178) would leave a column of
// shadow behind at 800 and 1024 pixels.
void FailureBox(const char* text) {
    HidePointer();
    KeepUnderPopup(120, 150, 505, 183);
    DrawShadowedBox(120, 150, 495, 173);
    DrawText(122, 154, text);
    platform::ReadKey();
    PutBackUnderPopup(120, 150, 505, 183);
    ShowPointer();
}

void CannotOpenForReading(const std::string& path) {
    HidePointer();
    FillArea(120, 150, 495, 173, uiColors.face);
    DrawFrame(120, 150, 495, 173);
    DrawText(122, 154, "Could not open file!");
    platform::ReadKey();
    platform::TextPrintf("\n CANNOT LOAD THE FILE NAME %s\n", path.c_str());
    DrawMainScreen();
    ShowPointer();
}

// A file that opened but is no mesh file: a two-line box with the reason; nothing else changes.
void NotAMeshFile(MeshFileStatus status) {
    HidePointer();
    KeepUnderPopup(120, 150, 505, 198);
    DrawShadow(120, 150, 494, 188);
    FillArea(120, 150, 495, 188, uiColors.face);
    DrawFrame(120, 150, 495, 188);
    DrawText(122, 154, "Not a valid mesh file!");
    SelectFont(1);
    DrawText(125, 173, MeshFileReason(status));
    SelectFont(0);
    platform::ReadKey();
    PutBackUnderPopup(120, 150, 505, 198);
    ShowPointer();
}

}  // namespace

int WriteMeshFile(const std::string& path) {
    std::vector<uint8_t> bytes =
        EncodeMeshFile(settings.workWidth, settings.workHeight, meshSet.mesh1, meshSet.mesh2);
    platform::Replacement r;
    if (!platform::BeginReplacement(path, r)) {
        FailureBox("Could not open file!");
        return -1;
    }
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), r.stream) == bytes.size();
    if (!platform::FinishReplacement(r, written)) {
        FailureBox("Could not write file!");
        return -1;
    }
    return 0;
}

MeshFileStatus LoadMeshFileContents(const std::string& path, MeshFileContents& out, bool& opened) {
    opened = false;
    std::FILE* f = platform::OpenStream(path.c_str(), "rb");
    if (f == nullptr) return MeshFileStatus::TooShort;
    // One byte more than the largest mesh file tells a file that is too long.
    std::vector<uint8_t> bytes(kMeshFileMaxBytes + 1);
    size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
    bool failed = std::ferror(f) != 0;
    platform::CloseStream(f);
    if (failed) return MeshFileStatus::TooShort;
    opened = true;
    return DecodeMeshFile(bytes.data(), n, out);
}

void ApplyMeshFile(const MeshFileContents& contents) {
    HidePointer();
    DrawLeftMesh();
    DrawRightMesh();
    RecordMeshEdit();
    ScaleMeshFile(contents, settings.workWidth, settings.workHeight, meshSet.mesh1, meshSet.mesh2);
    ClearPlacedPoints();
    DrawLeftMesh();
    if (settings.warpMode == 1 && settings.warpEffects == 1) {
        WarpDisplayImage();
        DrawRightImage(settings.workWidth, settings.workHeight, settings.colorCount,
                       settings.screenWidth, settings.zoomState);
    }
    DrawRightMesh();
    ShowPointer();
}

int ReadMeshFile(const std::string& path) {
    // Both meshes of a file are 20 KB; kept off the stack of the dialogs that call this.
    static MeshFileContents contents;
    bool opened = false;
    MeshFileStatus status = LoadMeshFileContents(path, contents, opened);
    if (!opened) {
        CannotOpenForReading(path);
        return -1;
    }
    if (status != MeshFileStatus::Ok) {
        NotAMeshFile(status);
        return -1;
    }
    ApplyMeshFile(contents);
    return 0;
}
