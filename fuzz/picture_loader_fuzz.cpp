// The loader on arbitrary bytes, past the decoders: the working size, the store, resampling
// each row to the working width and storing it by the vertical rule, for the left picture and
// then the right one. The first two bytes give the working size (0: taken from the picture), the
// third the format; the rest is the file. A refusal ends the program, which here returns to the
// target instead.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/run_state.h"
#include "base/settings.h"
#include "image/picture_loader.h"
#include "platform/emulated_pc.h"
#include "platform/process.h"

namespace {

struct Ended {};

void ReturnInstead(int) {
    throw Ended{};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::SetProgramEndGuard(ReturnInstead);
    // Expanded memory for working sizes up to 95 x 95 and pictures of their own size up to
    // about 300 x 300; a manager of all 32767 pages would cost most of each run to set up.
    setenv("TARVIK_EMS_PAGES", "256", 0);
    // The loader's messages would fill the log at thousands of runs a second.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    static const PictureFormat kFormats[] = {PictureFormat::Tga, PictureFormat::Gif,
                                             PictureFormat::Png, PictureFormat::Jpeg};
    const PictureFormat format = kFormats[data[2] % 4];
    static int file = -1;
    if (file < 0) file = memfd_create("picture", 0);
    if (file < 0 || ftruncate(file, 0) != 0 ||
        pwrite(file, data + 3, size - 3, 0) != static_cast<ssize_t>(size - 3))
        return 0;
    const std::string path = "/proc/self/fd/" + std::to_string(file);
    ResetRunState();
    platform::ResetEmulatedPc();
    // Small working sizes keep a run fast; a picture's own size is tried too, but only a
    // small one passes the store's memory.
    settings.workWidth = static_cast<int16_t>(data[0] == 0 ? -1 : 1 + data[0] % 95);
    settings.workHeight = static_cast<int16_t>(data[1] == 0 ? -1 : 1 + data[1] % 95);
    try {
        LoadPicture(path, 1, format);
        LoadPicture(path, 2, format);
    } catch (const Ended&) {
    }
    return 0;
}
