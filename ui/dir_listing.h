// The listing the file dialogs show: the directory listed, its subdirectories and its mesh
// files, read from the program's current directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kMaxListedNames = 384;

struct NameList {
    int16_t count = 0;
    int16_t selected = -1;           // -1 for none
    int16_t firstVisible = 0;        // the name in the first visible row
    std::vector<std::string> names;  // real names on disk, kept whole
};

struct DirListing {
    std::string listedDir;  // as the system reports the current directory
    NameList dirs;          // ".." first below the root, never "."
    NameList files;         // "*.MSH" in any letter case, or the pictures
    bool pictures = false;  // the files listed are pictures (TGA, GIF, PNG, JPEG), shown whole
};

extern DirListing dirListing;

// Empties both lists and fills them from the current directory; listedDir is that directory.
void ReadDirectory();
// Gives up the names (between dialogs no names are held).
void ReleaseListing();
// Lists directory `name` of listedDir ("..": the parent) and makes `keptDir` current again.
// A directory that cannot be entered leaves the listing as it was; false then.
bool ListAnotherDirectory(const std::string& name, const std::string& keptDir);
// What a list row shows: a directory with a leading separator, a file without its extension
// (the part before the first ".").
std::string ShownDirName(const std::string& name);
std::string ShownFileName(const std::string& name);
