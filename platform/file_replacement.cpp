/*
 * Replaces a file in two halves around one record: the first opens a temporary file, the caller
 * writes to its stream, and the second either puts it in the target's place or discards it.
 */
#include "platform/file_replacement.h"

#include <cstdio>

#include "platform/dos_files.h"
#include "platform/file_sync.h"

namespace platform {

bool BeginReplacement(const std::string& path, Replacement& r) {
    r = Replacement{};
    std::string temp;
    if (!BeginReplacement(path, temp)) return false;
    r.stream = OpenStream(temp.c_str(), "wb");
    if (r.stream == nullptr) {
        DiscardReplacement(temp);
        return false;
    }
    r.tempPath = temp;
    r.targetPath = path;
    return true;
}

bool FinishReplacement(Replacement& r, bool written) {
    if (r.stream == nullptr) return false;
    // The data must be on the disk before the rename, or a power cut could leave the final name on
    // incomplete contents.
    bool ok = written && std::fflush(r.stream) == 0 && SyncDescriptor(fileno(r.stream));
    // The close stands left of the && so that it also runs after a failed write.
    ok = CloseStream(r.stream) == 0 && ok;
    r.stream = nullptr;
    ok = ok && CommitReplacement(r.tempPath, r.targetPath);
    if (!ok) {
        DiscardReplacement(r.tempPath);
        return false;
    }
    // The new name itself is kept only once the directory is on the disk.
    return SyncDirectoryOf(r.targetPath);
}

}  // namespace platform
