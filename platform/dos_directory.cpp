/*
 * Answers DOS-style directory searches from the host's file system. FindFirst reads the whole
 * directory in one go, filters and sorts the entries, and parks them in the caller's FindData;
 * PopFront then hands them out one at a time, for FindFirst and FindNext alike. No directory stays
 * open between calls, so a search lives entirely in that FindData, and FindNext must get the one
 * FindFirst filled. The remaining functions are small path queries.
 */
#include "platform/dos_directory.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>

namespace platform {
namespace {

char Upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// Walks name and pattern together; at a "*" it tries the rest of the pattern at each later
// position of the name. For "A.MSH" against "*.msh" the try at "A" fails and the one at "."
// matches.
bool Match(const char* n, const char* p) {
    for (; *p != '\0'; ++p) {
        if (*p == '*') {
            while (p[1] == '*') ++p;
            if (p[1] == '\0') return true;
            for (const char* s = n; *s != '\0'; ++s)
                if (Match(s, p + 1)) return true;
            return Match(n + std::char_traits<char>::length(n), p + 1);
        }
        if (*n == '\0') return false;
        if (*p != '?' && Upper(*p) != Upper(*n)) return false;
        ++n;
    }
    return *n == '\0';
}

// The front entry is moved out before the erase destroys its slot. Only name, attributes and size
// are taken over, so the remaining queue stays in place.
bool PopFront(FindData& data) {
    if (data.pending.empty()) return false;
    FindData next = std::move(data.pending.front());
    data.pending.erase(data.pending.begin());
    data.name = std::move(next.name);
    data.attributes = next.attributes;
    data.size = next.size;
    return true;
}

}  // namespace

bool MatchesDosPattern(const std::string& name, const std::string& pattern) {
    // "*.*" means every name on DOS, also those without an extension.
    if (pattern == "*.*") return true;
    return Match(name.c_str(), pattern.c_str());
}

int FindFirst(const std::string& pattern, uint8_t attributes, FindData& data) {
    // Cleared first, so that after a failed search FindNext cannot deliver entries of an earlier
    // one.
    data.pending.clear();
    std::string dir = ".";
    std::string namePattern = pattern;
    size_t slash = pattern.find_last_of(kPathSeparator);
    if (slash != std::string::npos) {
        dir = slash == 0 ? "/" : pattern.substr(0, slash);
        namePattern = pattern.substr(slash + 1);
    }
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return -1;
    char resolved[PATH_MAX];
    // The resolved path is compared, since "." or a link may also lead to the root.
    bool atRoot = realpath(dir.c_str(), resolved) != nullptr && std::string(resolved) == "/";
    std::vector<FindData> found;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || (name == ".." && atRoot)) continue;
        if (!MatchesDosPattern(name, namePattern)) continue;
        struct stat st {};
        std::string full = dir == "/" ? "/" + name : dir + "/" + name;
        // stat follows links: a link is listed as what it points to, and a dangling one is left
        // out.
        if (stat(full.c_str(), &st) != 0) continue;
        FindData f;
        f.name = name;
        if (S_ISDIR(st.st_mode))
            f.attributes |= kAttrDirectory;
        else if (!S_ISREG(st.st_mode))
            f.attributes |= kAttrSystem;
        else
            f.attributes |= kAttrArchive;
        if (name[0] == '.' && name != "..") f.attributes |= kAttrHidden;
        if (access(full.c_str(), W_OK) != 0) f.attributes |= kAttrReadOnly;
        f.size = static_cast<uint32_t>(std::min<long long>(st.st_size, UINT32_MAX));
        // Read-only and archive never exclude an entry. With `attributes` 0x10, a plain directory
        // passes, but a hidden one has 0x12, leaving 0x02 unasked for, and is skipped.
        uint8_t special = f.attributes & (kAttrHidden | kAttrSystem | kAttrDirectory);
        if ((special & ~attributes) != 0) continue;
        found.push_back(std::move(f));
    }
    closedir(d);
    // A Linux directory delivers names in no useful order; DOS users saw a stable one. Sorted
    // without regard to case, names that differ only in case in their byte order. ".." stays
    // first, where DOS had it, even before names such as "(old)" or "-x" that sort lower.
    std::sort(found.begin(), found.end(), [](const FindData& a, const FindData& b) {
        const std::string& x = a.name;
        const std::string& y = b.name;
        if (x == ".." || y == "..") return x == ".." && y != "..";
        for (size_t k = 0; k < x.size() && k < y.size(); ++k) {
            char cx = Upper(x[k]), cy = Upper(y[k]);
            // Compared as unsigned, so bytes from 0x80 up sort after ASCII even where char is
            // signed.
            if (cx != cy) return static_cast<unsigned char>(cx) < static_cast<unsigned char>(cy);
        }
        if (x.size() != y.size()) return x.size() < y.size();
        return x < y;
    });
    data.pending = std::move(found);
    return PopFront(data) ? 0 : -1;
}

int FindNext(FindData& data) {
    return PopFront(data) ? 0 : -1;
}

std::string CurrentDirectory() {
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer) == nullptr) return {};
    return buffer;
}

int ChangeDirectory(const std::string& path) {
    return chdir(path.c_str()) == 0 ? 0 : -1;
}

std::string ExecutableDirectory() {
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    // readlink writes no terminating zero, so the string is built from the returned length.
    std::string path(buffer, static_cast<size_t>(n));
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace platform
