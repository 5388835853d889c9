/*
 * Writes both current meshes to one file in the user's state directory and recognises the word
 * that names it. KeepLastMeshes encodes the meshes in memory, writes them as a replacement and
 * then commits that to the final path. A failure is printed and not returned, so the caller cannot
 * act on it.
 */
#include "app/last_meshes.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "base/settings.h"
#include "image/frame_name.h"
#include "mesh/mesh_file_format.h"
#include "mesh/mesh_model.h"
#include "platform/dos_files.h"
#include "platform/state_directory.h"
#include "platform/terminal.h"

namespace {

bool IsCornerMesh(const Mesh& m) {
    // The size test comes first, so the four points exist before they are read. They lie row by
    // row: at 320x200 they are (0,0), (320,0), (0,200), (320,200).
    if (m.rows != 2 || m.cols != 2) return false;
    const int w = settings.workWidth, h = settings.workHeight;
    const MeshPoint corners[4] = {{0, 0},
                                  {static_cast<int16_t>(w), 0},
                                  {0, static_cast<int16_t>(h)},
                                  {static_cast<int16_t>(w), static_cast<int16_t>(h)}};
    for (int i = 0; i < 4; ++i)
        if (m.points[i].x != corners[i].x || m.points[i].y != corners[i].y) return false;
    return true;
}

}  // namespace

std::string LastMeshPath() {
    const std::string dir = platform::UserStateDirectory();
    return dir.empty() ? dir : JoinPath(dir, "last.msh");
}

bool IsLastMeshWord(const std::string& word) {
    // Setting bit 0x20 makes an ASCII capital small: 'L' is 0x4C and becomes 0x6C, 'l'.
    return word.size() == 4 && (word[0] | 0x20) == 'l' && (word[1] | 0x20) == 'a' &&
           (word[2] | 0x20) == 's' && (word[3] | 0x20) == 't';
}

void KeepLastMeshes() {
    if (settings.workWidth <= 0 || settings.workHeight <= 0) return;
    // Work in just one of the meshes is enough to keep both.
    if (IsCornerMesh(meshSet.mesh1) && IsCornerMesh(meshSet.mesh2)) return;
    const std::string path = LastMeshPath();
    if (path.empty()) return;
    const std::string dir = platform::UserStateDirectory();
    const std::vector<uint8_t> bytes =
        EncodeMeshFile(settings.workWidth, settings.workHeight, meshSet.mesh1, meshSet.mesh2);
    const platform::FilePiece piece{bytes.data(), bytes.size()};
    std::string temp;
    bool made = false;
    // The chain stops at the first failure, so a replacement that was not fully written is not
    // committed.
    const bool kept = platform::MakeDirectories(dir) &&
                      platform::WriteReplacement(path, &piece, 1, temp, made) &&
                      platform::CommitReplacement(temp, path);
    if (!kept) {
        // Copied at once, because the calls below may change errno before it is printed.
        const int saved = errno;
        if (made) platform::DiscardReplacement(temp);
        platform::TextPrintf("The meshes could not be kept in %s: %s\n", path.c_str(),
                             std::strerror(saved));
        return;
    }
    platform::TextPrintf("Meshes kept in %s (load them with /M LAST)\n", path.c_str());
}
