// Fuzz inputs reach the readers the way a picture does: as a file. Each run writes its bytes
// to one file of this process and hands its path on.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Removed when the fuzzer ends.
struct FuzzInputFile {
    std::string path;
    ~FuzzInputFile() { unlink(path.c_str()); }
};

inline const std::string& FuzzInputPath() {
    // In memory where the machine has it: a run costs no disk.
    static const FuzzInputFile file{
        (access("/dev/shm", W_OK) == 0 ? "/dev/shm/tarvik-fuzz-" : "/tmp/tarvik-fuzz-") +
        std::to_string(getpid()) + ".bin"};
    return file.path;
}

// False when the file could not be written (then the run tests nothing).
inline bool WriteFuzzInput(const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(FuzzInputPath().c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}
