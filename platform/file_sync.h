// Flushing what the program wrote to the disk, so that a file reported as written survives a
// power cut: a file's data before it is renamed over its final name, and the directory after.
// TARVIK_SYNC=0 turns flushing off, for scratch renders that need not outlive the machine.
#pragma once

#include <chrono>
#include <string>

namespace platform {

bool SyncEnabled();
// The data of the open descriptor `fd`; true when flushed or when flushing is off.
bool SyncDescriptor(int fd);
// The data of the file at `path`, written by someone else (an outside library).
bool SyncPath(const std::string& path);
// The directory that holds `path`, so that names made or renamed there stay.
bool SyncDirectoryOf(const std::string& path);

// The names a run puts in place one after another: the directory is flushed at most once a
// second while they come and once when the batch ends, so that flushing costs a run little.
// A power cut loses at most the names placed since the last flush; each such name then still
// holds its earlier file or none.
class DirectoryBatch {
  public:
    // Notes that `path` took its name; flushes the directory when a second has passed.
    bool Placed(const std::string& path);
    // Flushes what is still pending; false (errno tells why) when the directory could not be.
    bool Finish();

  private:
    std::string pending_;  // a path in the directory not yet flushed, empty when none
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

}  // namespace platform
