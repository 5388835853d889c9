#include "platform/output_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <vector>

#include "platform/process.h"

namespace platform {

namespace {

std::string Join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// A temporary name as BeginReplacement makes it: "." + final name + "." + six characters.
bool IsTemporaryOf(const std::string& name, const std::string& prefix) {
    const size_t head = 1 + prefix.size();
    if (name.size() < head + 4 + 7 || name[0] != '.' || name.compare(1, prefix.size(), prefix) != 0)
        return false;
    std::string rest = name.substr(head, name.size() - head - 7);
    const std::string tail = name.substr(name.size() - 7);
    if (tail[0] != '.') return false;
    for (size_t i = 1; i < tail.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(tail[i]))) return false;
    if (rest == ".fli" || rest == ".mp4" || rest == ".gif") return true;
    // A frame: exactly four digits, so that another prefix that only begins with this one
    // ("KIVO1" beside "KIVO") keeps its files.
    if (rest.size() != 8 || rest.compare(4, 4, ".tga") != 0) return false;
    for (size_t i = 0; i < 4; ++i)
        if (!std::isdigit(static_cast<unsigned char>(rest[i]))) return false;
    return true;
}

// The locks held now: a program that ends in the middle of a render (out of memory, its script
// ran out) removes their files too.
std::vector<OutputLock*>& Held() {
    static std::vector<OutputLock*> held;
    return held;
}

void ReleaseAll() {
    const std::vector<OutputLock*> held = Held();
    for (OutputLock* lock : held) lock->Release();
}

}  // namespace

OutputLock::~OutputLock() {
    Release();
}

OutputLock::Result OutputLock::Take(const std::string& dir, const std::string& prefix) {
    Release();
    const std::string path = Join(dir, "." + prefix + ".lock");
    for (;;) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) return Result::Unavailable;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int why = errno;
            ::close(fd);
            return why == EWOULDBLOCK ? Result::Busy : Result::Unavailable;
        }
        // A holder that let go removed the file first; a lock on that removed file would stand
        // beside a newer one, so it is taken again on the file the name holds now.
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            fd_ = fd;
            path_ = path;
            static const bool releasedAtEnd = [] {
                AtProgramEnd(ReleaseAll);
                return true;
            }();
            (void)releasedAtEnd;
            Held().push_back(this);
            return Result::Taken;
        }
        ::close(fd);
    }
}

void OutputLock::Release() {
    if (fd_ < 0) return;
    // Removed while still held, so that nobody takes a lock on a file about to go.
    ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
    path_.clear();
    auto& held = Held();
    held.erase(std::remove(held.begin(), held.end(), this), held.end());
}

int RemoveStaleTemporaries(const std::string& dir, const std::string& prefix) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) return 0;
    int removed = 0;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (IsTemporaryOf(name, prefix) && ::unlink(Join(dir, name).c_str()) == 0) ++removed;
    }
    ::closedir(d);
    return removed;
}

}  // namespace platform
