// DOS directory services: find-first/find-next with attributes, the current directory.
//
// Patterns ("*.MSH", "*.FON", "*.*", with * and ?) match names case-insensitively, as on DOS;
// names are kept whole and delivered sorted without regard to case. "." is never listed, ".."
// is listed except at the root, and a name starting with "." counts as hidden.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

constexpr uint8_t kAttrReadOnly = 0x01;
constexpr uint8_t kAttrHidden = 0x02;
constexpr uint8_t kAttrSystem = 0x04;
constexpr uint8_t kAttrDirectory = 0x10;
constexpr uint8_t kAttrArchive = 0x20;

struct FindData {
    std::string name;  // as on disk
    uint8_t attributes = 0;
    uint32_t size = 0;
    // The search in progress.
    std::vector<FindData> pending;
};

// pattern: an optional directory, then a name pattern ("meshes/*.MSH"). Plain files are always
// found; hidden, system and directory entries only when `attributes` asks for them, as DOS did.
// 0 on success, -1 when nothing matches.
int FindFirst(const std::string& pattern, uint8_t attributes, FindData& data);
int FindNext(FindData& data);

bool MatchesDosPattern(const std::string& name, const std::string& pattern);

// The current directory as an absolute path; empty on failure.
std::string CurrentDirectory();
// True when the path names an existing directory.
bool IsDirectory(const std::string& path);
// True when the path names an existing regular file.
bool IsFile(const std::string& path);
// 0 on success, -1 when the directory cannot be entered.
int ChangeDirectory(const std::string& path);
// The directory that holds the running executable; empty when unknown.
std::string ExecutableDirectory();

// The platform's path separator, which stands wherever DOS had "\".
constexpr char kPathSeparator = '/';

}  // namespace platform
