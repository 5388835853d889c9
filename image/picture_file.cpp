#include "image/picture_file.h"

#include <cstdio>

#include "platform/dos_directory.h"
#include "platform/dos_files.h"

PictureStatus ReadPictureFile(const std::string& path, std::vector<uint8_t>& bytes,
                              bool& readFailed) {
    bytes.clear();
    readFailed = false;
    // A directory opens for reading here but yields no bytes: say what it is instead.
    if (platform::IsDirectory(path))
        return PictureFailure(PictureProblem::IsDirectory, "%s is a directory, not a picture!\n");
    std::FILE* file = platform::OpenStream(path.c_str(), "rb");
    if (file == nullptr) return PictureFailure(PictureProblem::CannotOpen, "Cannot open file %s\n");
    // The size known beforehand takes the memory once; a file that grows meanwhile still reads
    // whole.
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        if (size > 0) bytes.reserve(static_cast<size_t>(size));
    }
    std::rewind(file);
    uint8_t chunk[1 << 16];
    for (;;) {
        const size_t n = std::fread(chunk, 1, sizeof chunk, file);
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (n < sizeof chunk) {
            readFailed = std::ferror(file) != 0;
            break;
        }
    }
    platform::CloseStream(file);
    return {};
}
