// The file dialogs' listing of a directory whose names are arbitrary bytes: not UTF-8, control
// characters, names of the longest length a file system takes. The lists hold exactly the
// entries they are meant to, in their order, and every name draws in a list row.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/settings.h"
#include "image/frame_name.h"
#include "platform/dos_directory.h"
#include "platform/emulated_pc.h"
#include "platform/graphics_library.h"
#include "platform/video_adapter.h"
#include "ui/dir_listing.h"
#include "ui/file_list.h"
#include "ui/fonts.h"
#include "ui/video_modes.h"

namespace {

std::string scratch;
std::string home;  // the fuzzer's own directory: its corpus paths are relative to it

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool EndsWith(const std::string& name, const char* tail) {
    const std::string t = tail;
    return name.size() > t.size() && Lower(name).compare(name.size() - t.size(), t.size(), t) == 0;
}

bool Listed(const std::string& name, bool pictures) {
    if (name[0] == '.') return false;  // hidden
    if (!pictures) return EndsWith(name, ".msh");
    for (const char* tail : {".tga", ".gif", ".png", ".jpg", ".jpeg"})
        if (EndsWith(name, tail)) return true;
    return false;
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Case-blind order, as the listing promises.
bool CaseBlindSorted(std::vector<std::string>::const_iterator from,
                     std::vector<std::string>::const_iterator to) {
    return std::is_sorted(
        from, to, [](const std::string& a, const std::string& b) { return Upper(a) < Upper(b); });
}

void Draw(NameList& list, bool dirs, uint8_t scroll) {
    list.firstVisible = static_cast<int16_t>(list.count > 0 ? scroll % list.count : 0);
    list.selected = static_cast<int16_t>(list.count > 0 ? (scroll >> 1) % list.count : -1);
    const ListWidget w{150, 140, &list, dirs};
    DrawNameList(w);
    for (int row = 0; row < kVisibleRows; ++row)
        if (list.firstVisible + row < list.count) {
            const std::string& name = list.names[list.firstVisible + row];
            const std::string shown = dirs ? ShownDirName(name) : ShownFileName(name);
            if (shown.empty() && !dirs && !dirListing.pictures && name[0] != '.') {
                // Only a name that starts with "." shows as nothing.
                __builtin_trap();
            }
            (void)TextWidth(shown);
        }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("TARVIK_VIDEO", "headless", 1);
    platform::ResetEmulatedPc();
    platform::ConfigureVideoAdapter({0x101, 0x103, 0x105}, 64);
    SetVideoMode("/640");
    if (platform::GfxRegisterFonts(JoinPath(TARVIK_SOURCE_DIR, "fonts/*.FON")) <= 0) std::abort();
    SelectFont(1);
    char dir[] = "/dev/shm/tarvik-list-fuzz-XXXXXX";
    char fallback[] = "/tmp/tarvik-list-fuzz-XXXXXX";
    const char* made = mkdtemp(dir);
    if (made == nullptr) made = mkdtemp(fallback);
    if (made == nullptr) std::abort();
    scratch = made;
    home = platform::CurrentDirectory();
    std::atexit([] { rmdir(scratch.c_str()); });
    return 0;
}

// Byte 0: pictures or meshes, and the scroll position; byte 1: which names are directories.
// The rest: names separated by "/", the one byte no name can hold.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || chdir(scratch.c_str()) != 0) return 0;
    const bool pictures = (data[0] & 1) != 0;
    const uint8_t dirMask = data[1];
    std::vector<std::string> dirs, files;
    std::string name;
    int made = 0;
    for (size_t i = 2; i <= size && made < 12; ++i) {
        if (i < size && data[i] != '/') {
            // A name holds any byte but "/" and NUL, up to the file system's 255.
            if (name.size() < 255)
                name.push_back(data[i] == 0 ? '\x01' : static_cast<char>(data[i]));
            continue;
        }
        if (!name.empty() && name != "." && name != "..") {
            const bool dir = ((dirMask >> (made % 8)) & 1) != 0;
            const bool ok = dir ? mkdir(name.c_str(), 0700) == 0 : [&] {
                std::FILE* f = std::fopen(name.c_str(), "wx");
                return f != nullptr && std::fclose(f) == 0;
            }();
            if (ok) (dir ? dirs : files).push_back(name);
            ++made;
        }
        name.clear();
    }

    dirListing = DirListing{};
    dirListing.pictures = pictures;
    ReadDirectory();
    if (dirListing.listedDir != scratch) __builtin_trap();

    // The directories: ".." first, then every one made that is not hidden, case-blind sorted.
    std::vector<std::string> wantDirs;
    for (const std::string& d : dirs)
        if (d[0] != '.') wantDirs.push_back(d);
    const NameList& ld = dirListing.dirs;
    if (ld.count != static_cast<int>(ld.names.size()) || ld.names.empty() || ld.names[0] != "..")
        __builtin_trap();
    if (!CaseBlindSorted(ld.names.begin() + 1, ld.names.end())) __builtin_trap();
    std::vector<std::string> gotDirs(ld.names.begin() + 1, ld.names.end());
    std::vector<std::string> wantFiles;
    for (const std::string& f : files)
        if (Listed(f, pictures)) wantFiles.push_back(f);
    std::vector<std::string> gotFiles = dirListing.files.names;
    if (dirListing.files.count != static_cast<int>(gotFiles.size())) __builtin_trap();
    if (pictures ? !std::is_sorted(gotFiles.begin(), gotFiles.end())
                 : !CaseBlindSorted(gotFiles.begin(), gotFiles.end()))
        __builtin_trap();
    for (std::vector<std::string>* got : {&gotDirs, &gotFiles}) {
        std::vector<std::string> sorted = *got;
        std::sort(sorted.begin(), sorted.end());
        *got = sorted;
    }
    std::sort(wantDirs.begin(), wantDirs.end());
    std::sort(wantFiles.begin(), wantFiles.end());
    if (gotDirs != wantDirs || gotFiles != wantFiles) __builtin_trap();

    Draw(dirListing.dirs, true, data[0] >> 1);
    Draw(dirListing.files, false, data[0] >> 1);

    // Walking into a listed directory lists it and comes back.
    if (!wantDirs.empty()) {
        if (!ListAnotherDirectory(wantDirs.back(), scratch)) __builtin_trap();
        if (dirListing.listedDir != JoinPath(scratch, wantDirs.back()) ||
            platform::CurrentDirectory() != scratch || dirListing.dirs.names.empty() ||
            dirListing.dirs.names[0] != "..")
            __builtin_trap();
    }

    ReleaseListing();
    for (const std::string& d : dirs) rmdir(d.c_str());
    for (const std::string& f : files) unlink(f.c_str());
    if (chdir(home.c_str()) != 0) std::abort();
    return 0;
}
