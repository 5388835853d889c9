/*
 * Reads one file in blocks: Fill overwrites the buffer with the next block, and pos and end bound
 * its unread part.
 */
#include "image/input_file.h"

#include "platform/dos_directory.h"
#include "platform/dos_files.h"

bool InputFile::Open(const std::string& path) {
    Close();
    // A directory opens for reading here but yields no bytes: say what it is instead.
    isDirectory = platform::IsDirectory(path);
    if (isDirectory) return false;
    stream = platform::OpenStream(path.c_str(), "rb");
    pos = end = 0;
    return stream != nullptr;
}

void InputFile::Close() {
    if (stream != nullptr) platform::CloseStream(stream);
    stream = nullptr;
    pos = end = 0;
}

bool InputFile::Seek(long offset) {
    // Bytes buffered from the old position are dropped, even when the seek fails.
    pos = end = 0;
    return stream != nullptr && std::fseek(stream, offset, SEEK_SET) == 0;
}

bool InputFile::Fill() {
    if (stream == nullptr) return false;
    pos = 0;
    end = std::fread(buffer.bytes(), 1, kBufferBytes, stream);
    // End of file and a read error both give false; a short last block gives true.
    return end > 0;
}
