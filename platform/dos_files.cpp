/*
 * Keeps DOS-style file access on top of POSIX calls, with a record of what is open in
 * emulatedPc.files. Streams and handles enter their lists when opened and leave them when closed,
 * which lets CloseAllFiles end a run cleanly. Replacement files follow a second path:
 * MakeReplacement creates and records a temporary file, its bytes are written, and
 * CommitReplacement or DiscardReplacement takes it off the record. Only the replacement list is
 * guarded by a mutex; the stream and handle lists are used without one.
 */
#include "platform/dos_files.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "platform/emulated_pc.h"
#include "platform/file_sync.h"

namespace platform {
namespace {

std::vector<std::FILE*>& Streams() {
    return emulatedPc.files.streams;
}

std::vector<int>& Handles() {
    return emulatedPc.files.handles;
}

// A null stream passes through unrecorded, so callers can wrap an open directly and still see its
// failure.
std::FILE* Remember(std::FILE* f) {
    if (f != nullptr) Streams().push_back(f);
    return f;
}

// The gate for the handle functions below: a descriptor that was not recorded here is refused
// before any system call sees it.
bool Known(int handle) {
    auto& h = Handles();
    return std::find(h.begin(), h.end(), handle) != h.end();
}

// Frame workers begin files of their own, so the record of begun files is shared.
std::mutex replacementsMutex;

std::vector<std::string>& Replacements() {
    return emulatedPc.files.replacements;
}

void Record(const std::string& tempPath) {
    std::lock_guard<std::mutex> lock(replacementsMutex);
    Replacements().push_back(tempPath);
}

void Forget(const std::string& tempPath) {
    std::lock_guard<std::mutex> lock(replacementsMutex);
    auto& p = Replacements();
    p.erase(std::remove(p.begin(), p.end(), tempPath), p.end());
}

// The process's file-creation mask. Reading it means setting it, which would race with files
// created on other threads, so it is read once.
mode_t CreationMask() {
    static std::once_flag once;
    static mode_t mask = 022;
    std::call_once(once, [] {
        // For a moment the mask is 0, and a file created then by another thread would get wider
        // permissions than intended.
        mask = ::umask(0);
        ::umask(mask);
    });
    return mask;
}

// A new empty file under a fresh hidden name beside `finalPath`, with the permissions the
// finished file is to have; its descriptor, or -1 (errno tells why).
int MakeReplacement(const std::string& finalPath, std::string& tempPath) {
    const size_t slash = finalPath.rfind('/');
    // The directory part keeps its slash: "out/a.tga" gives "out/" and "a.tga", and so the pattern
    // "out/.a.tga.XXXXXX".
    const std::string dir =
        slash == std::string::npos ? std::string() : finalPath.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? finalPath : finalPath.substr(slash + 1);
    std::string pattern = dir + "." + name + ".XXXXXX";
    // mkostemp replaces the X characters in place, so afterwards `pattern` holds the real name.
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    // mkstemp makes the file private; the finished file keeps the permissions of the file it
    // replaces, or gets those a plain create would have given it.
    struct stat old {};
    // 07777 drops the file type bits and keeps the permission bits. For a new file with mask 022,
    // 0666 & ~022 gives 0644.
    if (::stat(finalPath.c_str(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    else
        ::fchmod(fd, 0666 & ~CreationMask());
    tempPath = pattern;
    Record(tempPath);
    return fd;
}

int RememberHandle(int fd) {
    if (fd >= 0) Handles().push_back(fd);
    return fd;
}

}  // namespace

std::FILE* OpenStream(const char* path, const char* mode) {
    return Remember(std::fopen(path, mode));
}

std::FILE* RememberStream(std::FILE* stream) {
    return Remember(stream);
}

std::FILE* OpenTempStream() {
    return Remember(std::tmpfile());
}

int CloseStream(std::FILE* stream) {
    if (stream == nullptr) return EOF;
    auto& s = Streams();
    // Taken off the list before fclose, after which the pointer is no longer valid even if fclose
    // reports an error.
    s.erase(std::remove(s.begin(), s.end(), stream), s.end());
    return std::fclose(stream);
}

void CloseAllFiles() {
    // Loops over copies, because CloseStream and CloseHandle erase from the lists themselves.
    auto streams = Streams();
    for (std::FILE* f : streams) CloseStream(f);
    auto handles = Handles();
    for (int h : handles) CloseHandle(h);
    // A run that ends in the middle of a write leaves no half file behind.
    std::vector<std::string> pending;
    {
        std::lock_guard<std::mutex> lock(replacementsMutex);
        // Copied under the lock and discarded after it is released: DiscardReplacement locks the
        // same mutex through Forget, and a std::mutex cannot be locked twice by one thread.
        pending = Replacements();
    }
    for (const std::string& path : pending) DiscardReplacement(path);
}

int OpenFileCount() {
    return static_cast<int>(Streams().size() + Handles().size());
}

int CreateHandle(const char* path) {
    return RememberHandle(::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
}

int OpenHandle(const char* path, bool write) {
    return RememberHandle(::open(path, (write ? O_RDWR : O_RDONLY) | O_CLOEXEC));
}

// Reads on until `count` bytes have come or the file ends, so a smaller result means end of file.
// An error gives -1 even when some bytes have already arrived.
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
        // An error after some progress is reported as a short count; -1 means that nothing was
        // written.
        if (n < 0) return done > 0 ? static_cast<long>(done) : -1;
        done += static_cast<size_t>(n);
    }
    return static_cast<long>(done);
}

long SeekHandle(int handle, long offset, int whence) {
    if (!Known(handle)) return -1;
    // A `whence` other than 1 or 2 counts from the start.
    int how = whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : SEEK_SET;
    return static_cast<long>(::lseek(handle, offset, how));
}

int CloseHandle(int handle) {
    if (!Known(handle)) return -1;
    auto& h = Handles();
    // Forgotten before the close, since the system may give the same number to the next file
    // opened.
    h.erase(std::remove(h.begin(), h.end(), handle), h.end());
    return ::close(handle);
}

// Leaves an empty, closed file that the caller fills by name; it stays on record until committed
// or discarded.
bool BeginReplacement(const std::string& finalPath, std::string& tempPath) {
    const int fd = MakeReplacement(finalPath, tempPath);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

ReplacementWriter::~ReplacementWriter() {
    // Finish and Fail both set fd_ to -1, so only a writer dropped halfway removes its file here.
    if (fd_ >= 0) Fail();
}

bool ReplacementWriter::Begin(const std::string& finalPath) {
    fd_ = MakeReplacement(finalPath, temp_);
    return fd_ >= 0;
}

bool ReplacementWriter::Fail() {
    // Closing may change errno, so the cause of the failure is kept across the cleanup. The result
    // is false so that callers can simply return Fail().
    const int saved = errno;
    ::close(fd_);
    fd_ = -1;
    DiscardReplacement(temp_);
    errno = saved;
    return false;
}

bool ReplacementWriter::Write(const FilePiece* pieces, size_t count) {
    // Gathered writes of up to 64 pieces at a time; a short write goes on where it stopped.
    iovec pending[64];
    while (count > 0) {
        size_t n = 0;
        // Copies the pieces into iovecs, since the loop below moves their starts and lengths. 100
        // pieces go out as 64 and then 36.
        for (; n < count && n < std::size(pending); ++n)
            pending[n] = {const_cast<void*>(pieces[n].bytes), pieces[n].count};
        pieces += n;
        count -= n;
        size_t first = 0;
        while (first < n) {
            // Empty pieces are stepped over: a writev of nothing but empty pieces returns 0, which
            // below counts as a full disk.
            if (pending[first].iov_len == 0) {
                ++first;
                continue;
            }
            const ssize_t written = ::writev(fd_, pending + first, static_cast<int>(n - first));
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) {
                // A zero result sets no errno, so one is supplied for the caller to report.
                if (written == 0) errno = ENOSPC;
                return Fail();
            }
            size_t left = static_cast<size_t>(written);
            // Uses up the written bytes piece by piece. With pieces of 10 and 20 bytes and 15
            // written, the first is done and the second goes on 5 bytes in, with 15 left.
            while (left > 0) {
                iovec& v = pending[first];
                const size_t take = left < v.iov_len ? left : v.iov_len;
                v.iov_base = static_cast<char*>(v.iov_base) + take;
                v.iov_len -= take;
                left -= take;
                if (v.iov_len == 0) ++first;
            }
        }
    }
    return true;
}

bool ReplacementWriter::Finish(std::string& temp) {
    // The data is on the disk before the name can point at it: a power cut after the rename
    // must not leave an empty file under the final name.
    if (!SyncDescriptor(fd_)) return Fail();
    const int fd = fd_;
    // Given up before the close, so that the destructor cannot close the same descriptor again.
    fd_ = -1;
    if (::close(fd) != 0) {
        const int saved = errno;
        DiscardReplacement(temp_);
        errno = saved;
        return false;
    }
    temp = temp_;
    return true;
}

bool WriteReplacement(const std::string& finalPath, const FilePiece* pieces, size_t count,
                      std::string& tempPath, bool& made) {
    ReplacementWriter file;
    // Kept apart from the final result, so the caller can tell a file that could not be made from
    // one that failed later.
    made = file.Begin(finalPath);
    return made && file.Write(pieces, count) && file.Finish(tempPath);
}

bool CommitReplacement(const std::string& tempPath, const std::string& finalPath) {
    // After a failed rename the temporary file stays on record, so it can still be discarded, at
    // the latest by CloseAllFiles.
    if (::rename(tempPath.c_str(), finalPath.c_str()) != 0) return false;
    Forget(tempPath);
    return true;
}

void DiscardReplacement(const std::string& tempPath) {
    const int saved = errno;  // the caller still reports why the write failed
    ::unlink(tempPath.c_str());
    Forget(tempPath);
    errno = saved;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    // Inode numbers are unique only within one device, so both must agree.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

SameFileTest::SameFileTest(const std::vector<std::string>& files) {
    for (const std::string& f : files) {
        struct stat st {};
        // Files that do not exist now are left out. The identities are a snapshot: a file later
        // replaced by a rename has another inode and no longer matches.
        if (::stat(f.c_str(), &st) == 0)
            files_.push_back({static_cast<unsigned long long>(st.st_dev),
                              static_cast<unsigned long long>(st.st_ino)});
    }
}

bool SameFileTest::Any(const std::string& path) const {
    // With nothing to compare against, the stat of each path is saved.
    if (files_.empty()) return false;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    for (const Identity& f : files_)
        if (f.device == static_cast<unsigned long long>(st.st_dev) &&
            f.inode == static_cast<unsigned long long>(st.st_ino))
            return true;
    return false;
}

}  // namespace platform
