#include "platform/file_replacement.h"

#include <unistd.h>

#include "platform/dos_files.h"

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
    bool ok = written && std::fflush(r.stream) == 0 && fsync(fileno(r.stream)) == 0;
    ok = CloseStream(r.stream) == 0 && ok;
    r.stream = nullptr;
    ok = ok && CommitReplacement(r.tempPath, r.targetPath);
    if (!ok) DiscardReplacement(r.tempPath);
    return ok;
}

}  // namespace platform
