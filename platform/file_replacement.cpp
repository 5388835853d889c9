#include "platform/file_replacement.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/dos_directory.h"
#include "platform/dos_files.h"

namespace platform {

bool BeginReplacement(const std::string& path, Replacement& r) {
    r = Replacement{};
    size_t slash = path.find_last_of(kPathSeparator);
    std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Hidden, so that a listing never shows a half-written file.
    std::string pattern = dir + "." + name + ".XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    int fd = mkstemp(buffer.data());
    if (fd < 0) return false;
    // mkstemp makes the file private; give it what a plain create would have given, or the
    // permissions of the file it replaces.
    struct stat old {};
    mode_t mode = 0;
    if (stat(path.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);
    r.tempPath = buffer.data();
    r.targetPath = path;
    std::FILE* f = fdopen(fd, "wb");
    if (f == nullptr) {
        close(fd);
        unlink(r.tempPath.c_str());
        return false;
    }
    r.stream = RememberStream(f);
    return true;
}

bool FinishReplacement(Replacement& r, bool written) {
    if (r.stream == nullptr) return false;
    bool ok = written && std::fflush(r.stream) == 0 && fsync(fileno(r.stream)) == 0;
    ok = CloseStream(r.stream) == 0 && ok;
    r.stream = nullptr;
    ok = ok && std::rename(r.tempPath.c_str(), r.targetPath.c_str()) == 0;
    if (!ok) unlink(r.tempPath.c_str());
    return ok;
}

}  // namespace platform
