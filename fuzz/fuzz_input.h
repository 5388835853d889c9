// Fuzz inputs reach the readers the way a picture does: as a file. Each run writes its bytes
// to one file of this process and hands its path on.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

inline const std::string& FuzzInputPath() {
    static const std::string path = "/tmp/tarvik-fuzz-" + std::to_string(getpid()) + ".bin";
    return path;
}

// False when the file could not be written (then the run tests nothing).
inline bool WriteFuzzInput(const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(FuzzInputPath().c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}
