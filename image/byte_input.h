// A file's bytes, read front to back by the TGA and GIF decoders. Every read tells whether the
// bytes were there: a short file is noticed where it ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct ByteInput {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;

    ByteInput() = default;
    ByteInput(const uint8_t* bytes, size_t count) : data(bytes), size(count) {}

    // Moves to byte `offset` from the start; false beyond the end.
    bool Seek(size_t offset) {
        if (offset > size) return false;
        pos = offset;
        return true;
    }
    bool ReadByte(uint8_t& byte) {
        if (pos == size) return false;
        byte = data[pos++];
        return true;
    }
    bool Read(uint8_t* to, size_t n) {
        if (size - pos < n) return false;
        if (n > 0) std::memcpy(to, data + pos, n);
        pos += n;
        return true;
    }
    bool Skip(size_t n) {
        if (size - pos < n) return false;
        pos += n;
        return true;
    }
};
