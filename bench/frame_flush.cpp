// What flushing each frame to the disk costs an unattended render (/K): frames per second with
// flushing (the default) and with TARVIK_SYNC=0, in a directory of a disk file system (not
// tmpfs, where a flush costs nothing).
//   bench_frame_flush [--frames N] [--dir DIR]
#include <sys/vfs.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

const char* FileSystemName(const std::string& dir) {
    struct statfs s {};
    if (statfs(dir.c_str(), &s) != 0) return "unknown";
    switch (static_cast<unsigned long>(s.f_type)) {
        case 0xEF53:
            return "ext4";
        case 0x58465342:
            return "xfs";
        case 0x01021994:
            return "tmpfs (flushing costs nothing here)";
        case 0x9123683E:
            return "btrfs";
        case 0x794C7630:
            return "overlayfs";
        default:
            return "other";
    }
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 100;
    std::string base = fs::temp_directory_path().string();
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0) frames = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--dir") == 0) base = argv[i + 1];
    }
    const fs::path dir = fs::path(base) / ("tarvik_bench_flush_" + std::to_string(std::rand()));
    fs::create_directories(dir);
    const std::string samples = std::string(TARVIK_SOURCE_DIR) + "/samples/";
    std::printf("unattended render (/K), %d frames into %s (%s)\n", frames, base.c_str(),
                FileSystemName(base));
    struct Size {
        int w, h;
    } sizes[] = {{320, 200}, {640, 480}, {1920, 1080}};
    for (const Size& s : sizes) {
        double fps[2] = {0, 0};
        for (int sync = 1; sync >= 0; --sync) {
            char command[1024];
            std::snprintf(command, sizeof command,
                          "cd '%s' && rm -f KIVO* && env -u TARVIK_VIDEO -u DISPLAY TARVIK_SYNC=%d "
                          "'%s' '%sFACE.TGA' '%sCAT.TGA' /RX %d /RY %d /N %d /K "
                          ">/dev/null 2>&1 </dev/null",
                          dir.c_str(), sync, TARVIK_EXE, samples.c_str(), samples.c_str(), s.w, s.h,
                          frames);
            // The page cache of the earlier run is written out first, so that it does not slow
            // this one.
            // The best of three: the machine is shared.
            for (int round = 0; round < 3; ++round) {
                std::system("sync");
                auto start = std::chrono::steady_clock::now();
                int rc = std::system(command);
                std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
                const double rate = rc == 0 ? frames / took.count() : 0;
                if (rate > fps[sync]) fps[sync] = rate;
            }
        }
        std::printf("  %4dx%-4d  flushed %7.1f fps   not flushed %7.1f fps   cost %5.1f%%\n", s.w,
                    s.h, fps[1], fps[0], fps[0] > 0 ? 100.0 * (1 - fps[1] / fps[0]) : 0.0);
    }
    fs::remove_all(dir);
    return 0;
}
