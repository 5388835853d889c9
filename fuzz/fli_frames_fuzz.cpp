// Frame files read back for the FLI on arbitrary bytes: a frame may have been changed, cut short
// or replaced on the disk since it was rendered. An animation made from them must read back as
// written: as many frames as were given, its header sizing the file, and its ring frame leading
// from the last frame back to the first.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "anim/fli_writer.h"
#include "anim/tga_to_fli.h"
#include "base/settings.h"
#include "image/frame_name.h"
#include "morph/run_report.h"
#include "platform/dos_files.h"

namespace {

class QuietReport : public RunReport {
  public:
    bool GoOnWithoutCoprocessor() override { return true; }
    void Begin() override {}
    void Notice(const char*) override {}
    void Caption(const char*) override {}
    void Bar(int, int) override {}
    void WarpTime(double) override {}
    void Combining() override {}
    void FrameDone(double) override {}
    std::string Place(const std::string& directory) const override { return directory; }
    void Failure(const std::string&, const std::string&) override {}
    void Problem(const char* text) override { told = text; }
    void Finished() override {}
    void BackToScreen() override {}
    void AnimationBegin() override {}
    void AnimationText(const char*) override {}
    void ClearAnimationBox(int, int, int, int) override {}
    std::string told;
};

std::string scratch;

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

uint32_t Le(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int k = bytes - 1; k >= 0; --k) v = v << 8 | p[k];
    return v;
}

// Reads the animation back: every frame, then the ring frame, which must give the first again.
void CheckAnimation(const std::string& path, int frames) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) __builtin_trap();
    std::fseek(f, 0, SEEK_END);
    const long length = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    uint8_t header[kFliHeaderBytes];
    if (std::fread(header, 1, sizeof header, f) != sizeof header) __builtin_trap();
    std::fclose(f);
    if (Le(header, 4) != static_cast<uint32_t>(length) || Le(header + 4, 2) != 0xAF11 ||
        Le(header + 6, 2) != static_cast<uint32_t>(frames) || Le(header + 14, 2) != 3)
        __builtin_trap();

    static FliScreen* screen = FliAllocScreen();
    static std::vector<uint8_t> first(kFliPixels);
    const int handle = platform::OpenHandle(path.c_str(), false);
    if (handle < 0 || screen == nullptr) __builtin_trap();
    platform::SeekHandle(handle, kFliHeaderBytes, SEEK_SET);
    std::memset(screen->pixels, 0, kFliPixels);
    for (int k = 0; k <= frames; ++k) {
        if (FliReadFrame(handle, *screen) != 0) __builtin_trap();
        if (k == 0) std::memcpy(first.data(), screen->pixels, kFliPixels);
    }
    const bool atEnd = platform::SeekHandle(handle, 0, SEEK_CUR) == length;
    platform::CloseHandle(handle);
    if (!atEnd || std::memcmp(first.data(), screen->pixels, kFliPixels) != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // What is fuzzed is the reading, not the disk: nothing here needs to outlive the machine.
    setenv("TARVIK_SYNC", "0", 1);
    char dir[] = "/dev/shm/tarvik-fli-fuzz-XXXXXX";
    char fallback[] = "/tmp/tarvik-fli-fuzz-XXXXXX";
    const char* made = mkdtemp(dir);
    if (made == nullptr) made = mkdtemp(fallback);
    if (made == nullptr) std::abort();
    scratch = made;
    std::atexit([] {
        std::remove(JoinPath(scratch, "F.fli").c_str());
        rmdir(scratch.c_str());
    });
    return 0;
}

// Byte 0: how many frames (1..3); bytes 1..3: the working size the frames are read at. The rest
// is cut into that many frame files of near equal length.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const int frames = 1 + data[0] % 3;
    settings.workWidth = static_cast<int16_t>(1 + (data[1] | (data[3] & 1) << 8) % 400);
    settings.workHeight = static_cast<int16_t>(1 + (data[2] | (data[3] & 2) << 7) % 300);
    settings.outputDir = scratch;
    data += 4;
    size -= 4;
    const size_t each = size / static_cast<size_t>(frames);
    for (int k = 0; k < frames; ++k) {
        const size_t take = k + 1 == frames ? size - each * static_cast<size_t>(k) : each;
        WriteFile(FrameFileName(scratch, "F", k + 1), data + each * static_cast<size_t>(k), take);
    }
    const std::string fli = JoinPath(scratch, "F.fli");
    std::remove(fli.c_str());
    QuietReport report;
    if (ConvertToFli(report, fli, 1, frames, "F")) {
        CheckAnimation(fli, frames);
    } else if (report.told.empty()) {
        __builtin_trap();  // a failure the user is not told of
    }
    for (int k = 0; k < frames; ++k) std::remove(FrameFileName(scratch, "F", k + 1).c_str());
    return 0;
}
