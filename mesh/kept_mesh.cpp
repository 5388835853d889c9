/*
 * Parks a mesh in a temporary stream and in memory, then restores it from the stream if a full
 * block reads back, otherwise from memory.
 */
#include "mesh/kept_mesh.h"

#include "platform/dos_files.h"

bool KeepMesh(KeptMesh& kept, const Mesh& mesh) {
    // Copied before any file work, so TakeBackMesh still works after a false return.
    CopyMesh(kept.copy, mesh);
    kept.file = platform::OpenTempStream();
    if (kept.file == nullptr) return false;
    if (std::fwrite(&mesh, 1, kMeshBlockBytes, kept.file) != static_cast<size_t>(kMeshBlockBytes) ||
        std::fflush(kept.file) != 0 || std::fseek(kept.file, 0, SEEK_SET) != 0) {
        DropKeptMesh(kept);
        return false;
    }
    return true;
}

void TakeBackMesh(KeptMesh& kept, Mesh& mesh) {
    static Mesh block;  // 10 KB, kept off the stack
    const bool read = kept.file != nullptr && std::fread(&block, 1, kMeshBlockBytes, kept.file) ==
                                                  static_cast<size_t>(kMeshBlockBytes);
    CopyMesh(mesh, read ? block : kept.copy);
    DropKeptMesh(kept);
}

void DropKeptMesh(KeptMesh& kept) {
    if (kept.file != nullptr) platform::CloseStream(kept.file);
    // The cleared pointer makes a repeated drop do nothing.
    kept.file = nullptr;
}
