#include "app/render_at_once.h"

#include <filesystem>

#include "anim/video_encoder.h"
#include "app/auto_mesh.h"
#include "app/face_command.h"
#include "app/fold_warning.h"
#include "app/kivo.h"
#include "app/last_meshes.h"
#include "base/exit_codes.h"
#include "base/program_end.h"
#include "base/settings.h"
#include "image/ems.h"
#include "image/image_loading.h"
#include "image/image_store.h"
#include "mesh/mesh_file_format.h"
#include "mesh/mesh_model.h"
#include "morph/run_report.h"
#include "platform/dos_directory.h"
#include "platform/terminal.h"
#include "ui/main_screen.h"
#include "ui/mesh_file.h"
#include "ui/warp_display.h"

namespace {

MeshFileContents startMesh;
bool haveStartMesh = false;

}  // namespace

void TakeStartDirectories() {
    const std::string here = platform::CurrentDirectory();
    // Saved meshes start where the program started, whatever "/O" says.
    settings.meshDir = here;
    const std::string& given = settings.outputDirWord;
    if (given.empty())
        settings.outputDir = here;
    else
        // Whole and without "." or "..", as the end-of-render line names it.
        settings.outputDir = std::filesystem::path(here).append(given).lexically_normal().string();
}

void CheckStartMesh() {
    haveStartMesh = false;
    if (settings.meshFile.empty()) return;
    bool opened = false;
    const std::string path = IsLastMeshWord(settings.meshFile) ? LastMeshPath() : settings.meshFile;
    const MeshFileStatus status = LoadMeshFileContents(path, startMesh, opened);
    if (!opened) {
        platform::TextPrintf("Cannot open mesh file %s\n", path.c_str());
        EndProgram(kExitStartUp);
    }
    if (status != MeshFileStatus::Ok) {
        platform::TextPrintf("%s is not a valid mesh file: %s\n", path.c_str(),
                             MeshFileReason(status));
        EndProgram(kExitStartUp);
    }
    haveStartMesh = true;
}

void RequireExpandedMemory() {
    if (EmsInstalled()) return;
    platform::TextPrint("Expanded memory not installed.\n");
    EndProgram(kExitStartUp);
}

void LoadStartInputs() {
    TakeStartDirectories();
    LoadImages(settings.leftImagePath, settings.rightImagePath);
    FillRowStartTable();
    CheckStartMesh();
}

void ApplyStartOptions() {
    if (haveStartMesh) ApplyMeshFile(startMesh);
    if (settings.faceMeshes != 0) FaceCommand();
    if (settings.startInWarp != 0) {
        FillButtonGroups();
        ToggleWarpMode();
    }
    StartWithAutoMesh();
}

void RenderAtOnce() {
    // Every end but a complete render reports a failure, also those the interactive program
    // ends with code 0 (a refused GIF, a frame that cannot be written).
    SetFailureExitCode(kExitRenderFailed);
    // Nothing is shown: no display copies of the images are needed.
    settings.mode256 = 0;
    RequireExpandedMemory();
    // FFmpeg's libraries load while the pictures do.
    if (settings.makeMp4 != 0) VideoPreload();
    LoadStartInputs();
    ResetMeshes();
    ClearHistory();
    if (haveStartMesh)
        ScaleMeshFile(startMesh, settings.workWidth, settings.workHeight, meshSet.mesh1,
                      meshSet.mesh2);
    if (settings.faceMeshes != 0) FaceMeshesAtOnce();
    settings.warpMode = settings.startInWarp;
    AutoMeshAtOnce(haveStartMesh || settings.faceMeshes != 0);
    WarnOfFolds();
    const bool made = Kivo(UnattendedReport());
    ReportAutoMeshQuality();
    KeepLastMeshes();
    if (!made) EndProgram(kExitRenderFailed);
    SetFailureExitCode(kExitQuit);
    EndProgram(kExitRendered);
}
