// One render at a time per output directory and frame prefix: an advisory lock on a hidden file
// beside the frames, which the kernel lets go when the process dies however it dies. Under it a
// render may remove what earlier renders of its prefix left half written.
#pragma once

#include <string>

namespace platform {

class OutputLock {
  public:
    enum class Result { Taken, Busy, Unavailable };

    OutputLock() = default;
    ~OutputLock();
    OutputLock(const OutputLock&) = delete;
    OutputLock& operator=(const OutputLock&) = delete;

    // Busy when a live render holds the lock of `prefix` in `dir`; Unavailable when no lock file
    // can be made there (a read-only directory: the writes then fail with their own message).
    Result Take(const std::string& dir, const std::string& prefix);
    // Removes the lock file and lets go.
    void Release();

  private:
    int fd_ = -1;
    std::string path_;
};

// Removes the hidden temporary files of frames, FLIs and videos of `prefix` in `dir` that a
// render stopped in the middle (killed, a power cut) left behind; the number removed. Only for
// a holder of the prefix's lock: then no live render is writing them.
int RemoveStaleTemporaries(const std::string& dir, const std::string& prefix);

}  // namespace platform
