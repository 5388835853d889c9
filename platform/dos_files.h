// DOS file services: buffered streams, handle-level I/O and anonymous temporary files.
// Every file the program opens is recorded, so that a fatal stop can close them all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// The files DOS holds open for the program, in the emulated PC's record.
struct DosFileTable {
    std::vector<std::FILE*> streams;
    std::vector<int> handles;
    std::vector<std::string> replacements;  // files begun and neither committed nor discarded
};

// Buffered streams ("rb", "wb", "r+b" ...): the C library's streams, recorded while open.
std::FILE* OpenStream(const char* path, const char* mode);
// Records a stream opened elsewhere, so that CloseStream and CloseAllFiles know it.
std::FILE* RememberStream(std::FILE* stream);
// An anonymous temporary file, deleted when it is closed.
std::FILE* OpenTempStream();
// Closes and forgets the stream; 0 on success, EOF when buffered data could not be written.
int CloseStream(std::FILE* stream);
// Closes every file still open (streams and handles) and removes every file begun with
// BeginReplacement and neither committed nor discarded.
void CloseAllFiles();
int OpenFileCount();

// Handle-level I/O. A handle is a small non-negative number, -1 on failure.
int CreateHandle(const char* path);  // create or truncate, read/write
int OpenHandle(const char* path, bool write);
// Bytes moved; -1 on an error. A short write means the disk is full.
long ReadHandle(int handle, void* buffer, size_t count);
long WriteHandle(int handle, const void* buffer, size_t count);
// whence: 0 from the start, 1 from the current position, 2 from the end; the new position or -1.
long SeekHandle(int handle, long offset, int whence);
int CloseHandle(int handle);

// A file written all or nothing: it is made empty under a fresh name in the directory of
// `finalPath` (so that the rename stays on one file system), written there by name, and then
// either renamed over `finalPath` or removed. An earlier file of the final name stays untouched
// until the rename. False when the temporary file cannot be made (errno tells why).
bool BeginReplacement(const std::string& finalPath, std::string& tempPath);
// A piece of a file's bytes in memory.
struct FilePiece {
    const void* bytes;
    size_t count;
};
// The whole file at once from memory, its pieces one after another, on any thread: begun as
// BeginReplacement begins one, written and closed, ready for CommitReplacement under
// `tempPath`. On failure nothing is left behind, errno tells why and `made` whether the
// temporary file had been made.
bool WriteReplacement(const std::string& finalPath, const FilePiece* pieces, size_t count,
                      std::string& tempPath, bool& made);
// The same file written piece by piece as its bytes are made, so that they need not be held
// whole: Begin makes it, Write appends, Finish flushes it to the disk (unless syncing is off) and
// closes it, ready for CommitReplacement under `temp`. A failure removes it and tells why in
// errno; so does dropping it unfinished.
class ReplacementWriter {
  public:
    ReplacementWriter() = default;
    ~ReplacementWriter();
    ReplacementWriter(const ReplacementWriter&) = delete;
    ReplacementWriter& operator=(const ReplacementWriter&) = delete;
    // False when the file cannot be made.
    bool Begin(const std::string& finalPath);
    bool Write(const FilePiece* pieces, size_t count);
    bool Finish(std::string& temp);

  private:
    bool Fail();
    int fd_ = -1;
    std::string temp_;
};
// Renames the finished file over its final name; false when that fails (errno tells why).
bool CommitReplacement(const std::string& tempPath, const std::string& finalPath);
void DiscardReplacement(const std::string& tempPath);
// True when both paths name one existing file (also through links and other spellings).
bool SameFile(const std::string& a, const std::string& b);
// SameFile against a few files for many paths: the files are looked up once.
class SameFileTest {
  public:
    explicit SameFileTest(const std::vector<std::string>& files);
    // Whether `path` names one of the files.
    bool Any(const std::string& path) const;

  private:
    struct Identity {
        unsigned long long device, inode;
    };
    std::vector<Identity> files_;
};

}  // namespace platform
