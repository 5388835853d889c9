#include "platform/dos_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace platform {
namespace {

std::vector<std::FILE*>& Streams() {
    static std::vector<std::FILE*> streams;
    return streams;
}

std::vector<int>& Handles() {
    static std::vector<int> handles;
    return handles;
}

std::FILE* Remember(std::FILE* f) {
    if (f != nullptr) Streams().push_back(f);
    return f;
}

bool Known(int handle) {
    auto& h = Handles();
    return std::find(h.begin(), h.end(), handle) != h.end();
}

int RememberHandle(int fd) {
    if (fd >= 0) Handles().push_back(fd);
    return fd;
}

}  // namespace

std::FILE* OpenStream(const char* path, const char* mode) {
    return Remember(std::fopen(path, mode));
}

std::FILE* RememberStream(std::FILE* stream) { return Remember(stream); }

std::FILE* OpenTempStream() { return Remember(std::tmpfile()); }

int CloseStream(std::FILE* stream) {
    if (stream == nullptr) return EOF;
    auto& s = Streams();
    s.erase(std::remove(s.begin(), s.end(), stream), s.end());
    return std::fclose(stream);
}

void CloseAllFiles() {
    auto streams = Streams();
    for (std::FILE* f : streams) CloseStream(f);
    auto handles = Handles();
    for (int h : handles) CloseHandle(h);
}

int OpenFileCount() { return static_cast<int>(Streams().size() + Handles().size()); }

int CreateHandle(const char* path) {
    return RememberHandle(::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
}

int OpenHandle(const char* path, bool write) {
    return RememberHandle(::open(path, (write ? O_RDWR : O_RDONLY) | O_CLOEXEC));
}

long ReadHandle(int handle, void* buffer, size_t count) {
    if (!Known(handle)) return -1;
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::read(handle, static_cast<char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<long>(done);
}

long WriteHandle(int handle, const void* buffer, size_t count) {
    if (!Known(handle)) return -1;
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::write(handle, static_cast<const char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return done > 0 ? static_cast<long>(done) : -1;
        done += static_cast<size_t>(n);
    }
    return static_cast<long>(done);
}

long SeekHandle(int handle, long offset, int whence) {
    if (!Known(handle)) return -1;
    int how = whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : SEEK_SET;
    return static_cast<long>(::lseek(handle, offset, how));
}

int CloseHandle(int handle) {
    if (!Known(handle)) return -1;
    auto& h = Handles();
    h.erase(std::remove(h.begin(), h.end(), handle), h.end());
    return ::close(handle);
}

}  // namespace platform
