// A file opened for binary reading through a large buffer of its own, so that the readers can
// take their input byte by byte without a library call per byte. Every read tells whether the
// bytes were there: a short file is noticed where it ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "image/far_block.h"

struct InputFile {
    static constexpr size_t kBufferBytes = 1 << 16;

    std::FILE* stream = nullptr;
    bool isDirectory = false;  // the last Open failed because the path names a directory
    FarBlock buffer{kBufferBytes};
    size_t pos = 0;
    size_t end = 0;

    InputFile() = default;
    ~InputFile() { Close(); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool Open(const std::string& path);
    void Close();
    // Moves to byte `offset` from the start of the file.
    bool Seek(long offset);
    // Refills the buffer; false at the end of the file or on a read error.
    bool Fill();

    bool ReadByte(uint8_t& byte) {
        if (pos == end && !Fill()) return false;
        byte = buffer.bytes()[pos++];
        return true;
    }
    bool Read(uint8_t* to, size_t n) {
        while (n > 0) {
            if (pos == end && !Fill()) return false;
            size_t chunk = end - pos < n ? end - pos : n;
            std::memcpy(to, buffer.bytes() + pos, chunk);
            pos += chunk;
            to += chunk;
            n -= chunk;
        }
        return true;
    }
    bool Skip(size_t n) {
        while (n > 0) {
            if (pos == end && !Fill()) return false;
            size_t chunk = end - pos < n ? end - pos : n;
            pos += chunk;
            n -= chunk;
        }
        return true;
    }
};
