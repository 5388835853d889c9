/*
 * Flushes file data and directory entries with fsync, behind one switch that turns each flush into
 * an immediate success. Paths are opened read-only just for the flush. The batch spaces its
 * directory flushes by a steady clock, so its user must call Finish after the last name.
 */
#include "platform/file_sync.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/environment.h"

namespace platform {

bool SyncEnabled() {
    return EnvInteger("TARVIK_SYNC", 1) != 0;
}

bool SyncDescriptor(int fd) {
    if (!SyncEnabled()) return true;
    // A signal can interrupt fsync before it is done, so that one error leads to another try.
    while (::fsync(fd) != 0)
        if (errno != EINTR) return false;
    return true;
}

namespace {

bool SyncOpened(const std::string& path, int flags) {
    if (!SyncEnabled()) return true;
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = SyncDescriptor(fd);
    // close may overwrite errno, which callers read to learn why the flush failed.
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

}  // namespace

bool SyncPath(const std::string& path) {
    return SyncOpened(path, O_RDONLY);
}

bool SyncDirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    // "out/a" gives "out" and "a" gives "."; "/a" needs its own case, as the text before its slash
    // is empty.
    const std::string dir = slash == std::string::npos ? "."
                            : slash == 0               ? "/"
                                                       : path.substr(0, slash);
    return SyncOpened(dir, O_RDONLY | O_DIRECTORY);
}

bool DirectoryBatch::Placed(const std::string& path) {
    // Frames of one run share their directory, so one of their paths stands for it.
    pending_ = path;
    const auto now = std::chrono::steady_clock::now();
    // Within a second of the last flush the path is only remembered, so true here does not yet
    // mean flushed.
    if (now - last_ < std::chrono::seconds(1)) return true;
    return Finish();
}

bool DirectoryBatch::Finish() {
    if (pending_.empty()) return true;
    const bool ok = SyncDirectoryOf(pending_);
    pending_.clear();
    last_ = std::chrono::steady_clock::now();
    return ok;
}

}  // namespace platform
