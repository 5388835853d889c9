// Decode and encode throughput of our TGA and GIF readers and our TGA writer, side by side with
// Pillow on the same 1024 x 768 files, in one run. MB/s counts the picture's pixel bytes
// (3 x W x H) per second, the same for every codec.
//
//   bench_image_codecs [repetitions]
//
// Needs Debian's /usr/bin/python3 with Pillow and numpy for the input files and Pillow's side.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/settings.h"
#include "image/ems.h"
#include "image/image_store.h"
#include "image/picture_loader.h"
#include "image/tga_writer.h"
#include "platform/emm.h"

namespace fs = std::filesystem;

namespace {

// The size is also written out in the kMakeInputs script, so both places must change together.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// Decimal megabytes: 3 x 1024 x 768 = 2359296 bytes, about 2.36 MB.
constexpr double kPictureMegabytes = 3.0 * kWidth * kHeight / 1e6;

const char* kPython = "/usr/bin/python3";

// Two pictures: "photo" has smooth gradients, flat areas and mild grain (what frames look
// like), "noise" is random (no runs at all, the LZW table fills at once).
const char* kMakeInputs = R"PY(
import numpy as np, sys
from PIL import Image
w, h = 1024, 768
rng = np.random.default_rng(3)
y, x = np.mgrid[0:h, 0:w]
photo = np.zeros((h, w, 3), np.uint8)
photo[..., 0] = (x * 255 // w)
photo[..., 1] = (y * 255 // h)
photo[..., 2] = ((x + y) // 8) & 255
photo[200:500, 300:800] = (40, 90, 160)
photo[600:700, :] = (250, 250, 250)
grain = rng.integers(0, 6, (h, w, 1), dtype=np.uint8)
photo[:560] = np.minimum(photo[:560].astype(int) + grain[:560], 255).astype(np.uint8)
noise = rng.integers(0, 256, (h, w, 3), dtype=np.uint8)
for name, rgb in [('photo', photo), ('noise', noise)]:
    im = Image.fromarray(rgb)
    im.save(name + '.tga')
    im.save(name + '_rle.tga', compression='tga_rle')
    im.quantize(256, dither=Image.Dither.NONE).save(name + '.gif', interlace=False)
)PY";

// Prints one line for each measurement: picture, operation, kind and seconds. main reads these
// back as words split at spaces, so no name may contain one. Image.open alone does not decode the
// pixels, hence the load() inside the timed call; before the encode timings, load() runs outside
// them to keep decoding out of the figure.
const char* kPillowTimes = R"PY(
import sys, time, io
from PIL import Image
reps = int(sys.argv[1])
def best(f):
    times = []
    for _ in range(reps):
        t = time.perf_counter(); f(); times.append(time.perf_counter() - t)
    return min(times)
for name in ['photo', 'noise']:
    for kind, path in [('tga', name + '.tga'), ('tga_rle', name + '_rle.tga'), ('gif', name + '.gif')]:
        print(name, 'decode', kind, best(lambda: Image.open(path).load()))
    print(name, 'decode', 'gif_rgb', best(lambda: Image.open(name + '.gif').convert('RGB')))
    im = Image.open(name + '.tga'); im.load()
    print(name, 'encode', 'tga', best(lambda: im.save('pil_out.tga')))
    print(name, 'encode', 'tga_rle', best(lambda: im.save('pil_out_rle.tga', compression='tga_rle')))
)PY";

// Callers compare the result with 0 only, since std::system returns a status in the platform's own
// form.
int Shell(const std::string& command) {
    return std::system(command.c_str());
}

// Takes the fastest run, not the mean, because other work on the machine can only add time. With
// reps below 1 the result would stay 1e30; main raises the count to at least 1.
template <class F>
double Best(int reps, F f) {
    double best = 1e30;
    for (int i = 0; i < reps; ++i) {
        auto start = std::chrono::steady_clock::now();
        f();
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

// Copies a whole picture out of the store into ordinary memory. The slots lie one below the other,
// each kHeight rows tall, so row 5 of slot 1 is store row 768 + 5 = 773. This holds only while
// settings.workHeight equals kHeight.
std::vector<uint8_t> SlotPicture(int slot) {
    std::vector<uint8_t> bytes(3 * static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        ReadRgbRow(bytes.data() + 3 * static_cast<size_t>(kWidth) * y, 0, slot * kHeight + y,
                   kWidth);
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for a word that is no number, which max turns into one repetition.
    int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    // The random suffix keeps two benches running at once out of each other's files.
    fs::path dir = fs::temp_directory_path() /
                   ("tarvik_bench_image_codecs_" + std::to_string(std::random_device{}()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The unnamed stream is destroyed at the end of the statement, so the script is flushed and
    // closed before Python opens it.
    std::ofstream(dir / "make_inputs.py") << kMakeInputs;
    std::ofstream(dir / "pillow_times.py") << kPillowTimes;
    // Each Shell call starts a new shell, so the change of directory has to go in front of every
    // command; the scripts use bare file names.
    std::string cd = "cd '" + dir.string() + "' && ";
    if (Shell(cd + kPython + " make_inputs.py") != 0) {
        std::fprintf(stderr, "bench_image_codecs: %s with Pillow and numpy is needed\n", kPython);
        return 1;
    }
    // Seconds by a key such as "photo decode tga", the same three words that row puts together.
    std::map<std::string, double> pillow;
    // If this script fails the map stays empty, and the table still shows our own figures with a
    // dash for Pillow's.
    if (Shell(cd + kPython + " pillow_times.py " + std::to_string(reps) + " > pillow.txt") == 0) {
        std::ifstream in(dir / "pillow.txt");
        std::string picture, op, kind;
        double seconds = 0;
        while (in >> picture >> op >> kind >> seconds)
            pillow[picture + " " + op + " " + kind] = seconds;
    }

    // The store at the bench size; the first read allocates it, the timed reads go to SlotRight.
    platform::emm::ResetManager();
    EmsForget();
    settings.workWidth = kWidth;
    settings.workHeight = kHeight;
    std::printf("1024 x 768, best of %d; MB/s of picture bytes (3WH = %.2f MB)\n", reps,
                kPictureMegabytes);
    ReadTga((dir / "photo.tga").string(), 1);
    std::printf("\n%-7s %-8s %-22s %10s %10s %8s\n", "picture", "", "codec", "ours", "Pillow",
                "ratio");

    // Prints one table line from our time in seconds. With ours at 0.01 s and Pillow at 0.02 s the
    // rates are 235.9 and 118.0 MB/s and the ratio is 2.00x, so above 1 means ours is faster.
    auto row = [&](const std::string& picture, const char* op, const char* label,
                   const std::string& pillowKey, double ours) {
        double oursRate = kPictureMegabytes / ours;
        // Looked up with find, because operator[] would insert a time of 0 for a missing key and
        // the rate would divide by it.
        auto it = pillow.find(picture + " " + op + " " + pillowKey);
        if (it == pillow.end()) {
            std::printf("%-7s %-8s %-22s %10.1f %10s\n", picture.c_str(), op, label, oursRate, "-");
            return;
        }
        double pillowRate = kPictureMegabytes / it->second;
        std::printf("%-7s %-8s %-22s %10.1f %10.1f %7.2fx\n", picture.c_str(), op, label, oursRate,
                    pillowRate, oursRate / pillowRate);
    };

    for (std::string picture : {"photo", "noise"}) {
        std::string tga = (dir / (picture + ".tga")).string();
        std::string rle = (dir / (picture + "_rle.tga")).string();
        std::string gif = (dir / (picture + ".gif")).string();
        row(picture, "decode", "TGA type 2", "tga", Best(reps, [&] { ReadTga(tga, 2); }));
        row(picture, "decode", "TGA type 10", "tga_rle", Best(reps, [&] { ReadTga(rle, 2); }));
        // The same ReadGif call is set against two Pillow times: decoding to palette indices
        // alone, and decoding with the conversion to RGB.
        row(picture, "decode", "GIF (Pillow: P)", "gif", Best(reps, [&] { ReadGif(gif, 2); }));
        row(picture, "decode", "GIF (Pillow: to RGB)", "gif_rgb",
            Best(reps, [&] { ReadGif(gif, 2); }));

        // The GIF reads left the picture reduced to 256 colours in the slot. Loading the TGA again
        // gives our writer the same pixels that Pillow encodes.
        ReadTga(tga, 2);
        std::vector<uint8_t> bytes = SlotPicture(SlotRight);
        const size_t rowBytes = 3 * static_cast<size_t>(kWidth);
        // Hands the writer its rows from the bottom up: o = 0 gives picture row 767 and o = 767
        // gives row 0. The rows come from the copy in memory, so reading the store is not part of
        // the encode time.
        auto source = [&](int o, uint8_t* to) {
            std::memcpy(to, bytes.data() + rowBytes * static_cast<size_t>(kHeight - 1 - o),
                        rowBytes);
        };
        // The writer takes a callback for its progress; this one does nothing, to add no work to
        // the timing.
        auto written = [](int) {};
        std::string out = (dir / "ours_out.tga").string();
        // The writer takes no argument for the compression, so the global setting has to change
        // before each timed group.
        settings.rleCompress = 0;
        row(picture, "encode", "TGA plain", "tga", Best(reps, [&] {
                std::string error;
                WriteFrameTga(out, source, written, error);
            }));
        settings.rleCompress = 1;
        row(picture, "encode", "TGA run-length", "tga_rle", Best(reps, [&] {
                std::string error;
                WriteFrameTga(out, source, written, error);
            }));
    }
    // This main returns without EndProgram, so it gives the store back itself.
    ReleaseImageStore();
    fs::remove_all(dir);
    return 0;
}
