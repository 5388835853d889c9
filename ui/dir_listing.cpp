#include "ui/dir_listing.h"

#include <algorithm>
#include <iterator>

#include "image/frame_name.h"
#include "platform/dos_directory.h"

DirListing dirListing;

namespace {

void Add(NameList& list, const std::string& name) {
    if (list.count >= kMaxListedNames) return;
    list.names.push_back(name);
    list.count = static_cast<int16_t>(list.names.size());
}

}  // namespace

void ReleaseListing() {
    for (NameList* list : {&dirListing.dirs, &dirListing.files}) *list = NameList{};
}

void ReadDirectory() {
    dirListing.listedDir = platform::CurrentDirectory();
    ReleaseListing();
    platform::FindData f;
    for (int r = platform::FindFirst("*.*", platform::kAttrDirectory, f); r == 0;
         r = platform::FindNext(f)) {
        // Exactly "directory": hidden and system entries stay out. A directory the user may not
        // write to is still one to walk through, so the read-only bit does not count here.
        if ((f.attributes & ~platform::kAttrReadOnly) != platform::kAttrDirectory || f.name == ".")
            continue;
        Add(dirListing.dirs, f.name);
    }
    static const char* const kMeshes[] = {"*.MSH"};
    static const char* const kPictures[] = {"*.TGA", "*.GIF", "*.PNG", "*.JPG", "*.JPEG"};
    const bool pictures = dirListing.pictures;
    const size_t patterns = pictures ? std::size(kPictures) : std::size(kMeshes);
    for (size_t p = 0; p < patterns; ++p) {
        const char* pattern = pictures ? kPictures[p] : kMeshes[p];
        for (int r = platform::FindFirst(pattern, 0, f); r == 0; r = platform::FindNext(f)) {
            if ((f.attributes & platform::kAttrDirectory) != 0) continue;
            Add(dirListing.files, f.name);
        }
    }
    if (pictures) {
        NameList& l = dirListing.files;
        std::sort(l.names.begin(), l.names.end());
    }
}

bool ListAnotherDirectory(const std::string& name, const std::string& keptDir) {
    std::string path = JoinPath(dirListing.listedDir, name);
    bool entered = platform::ChangeDirectory(path) == 0;
    if (entered) ReadDirectory();
    platform::ChangeDirectory(keptDir);
    return entered;
}

std::string ShownDirName(const std::string& name) {
    return std::string(1, platform::kPathSeparator) + name;
}

std::string ShownFileName(const std::string& name) {
    // Pictures of one name in several formats are told apart by their extension.
    if (dirListing.pictures) return name;
    return name.substr(0, name.find('.'));
}
