// Frames per second of whole frame sequences: both images warped onto the in-between mesh,
// cross-dissolved and written as TGA files, at several sizes, mesh densities and modes.
//   bench_morph_sequence [--frames N] [--out DIR] [--only WxH] [--quick]
// Inputs can also be given as two 24-bit TGA files and two meshes (the peers' JSON layout) with
//   --left A.tga --right B.tga --meshes M.json [--rle] [--resample] [--fli]  (one configuration;
//   --fli also makes the animation, at 320x200); --phases then times the frames' rendering and
//   packing in memory on this thread, without files, in nanoseconds a frame
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/kivo.h"
#include "base/settings.h"
#include "image/ems.h"
#include "image/image_store.h"
#include "image/tga_writer.h"
#include "mesh/mesh_model.h"
#include "morph/frame_render.h"
#include "morph/frame_schedule.h"
#include "morph/frame_sequence.h"
#include "platform/backend.h"
#include "platform/emm.h"

namespace {

// The figure is the kernel's high-water mark of resident memory for the whole process, so it never
// falls from one configuration to the next. atol skips the blanks after the six characters of the
// label and stops at the unit. Without the file or the line the result is -1.
long PeakKib() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// Advances the caller's state in place, modulo 2 to the 32, so the same seed gives the same
// numbers on every run. The low eight bits are dropped because in such a generator they repeat
// after very short periods.
uint32_t Lcg(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

// Starts a fresh store for a new working size. The old store is released while imageStore still
// describes it, and only then is the record cleared. The size reaches AllocateImageStore through
// settings, so it must be written there first, and a caller that resets settings must do so before
// calling this.
void Store(int w, int h) {
    ReleaseImageStore();
    imageStore = ImageStore{};
    // Counts 16384-byte pages for four pictures of three bytes a pixel, each rounded up, and eight
    // to spare. At 320x200 a picture is 192000 bytes, which gives 11 + 1 = 12 pages, so 4 * 12 + 8
    // = 56.
    const long pages = 4L * (3L * w * h / 16384 + 1) + 8;
    setenv("TARVIK_EMS_PAGES", std::to_string(pages).c_str(), 1);
    platform::emm::ResetManager();
    EmsForget();
    settings.workWidth = static_cast<int16_t>(w);
    settings.workHeight = static_cast<int16_t>(h);
    AllocateImageStore();  // prints the store's own line
    FillRowStartTable();
}

// A photograph-like picture: smooth shapes with a little grain, so that run-length packets are
// short as in real frames.
void FillPicture(int slot, int seed) {
    const int w = settings.workWidth, h = settings.workHeight;
    std::vector<uint8_t> row(3 * w);
    // The seed starts the grain and also shifts the waves below, so the two slots get different
    // pictures that are the same on every run.
    uint32_t state = static_cast<uint32_t>(seed);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double fx = static_cast<double>(x) / w, fy = static_cast<double>(y) / h;
            // The remainder 0 to 6 becomes a grain of -3 to 3, one value shared by the three bytes
            // of the pixel.
            const int grain = static_cast<int>(Lcg(state) % 7) - 3;
            row[3 * x] = static_cast<uint8_t>(
                std::clamp(128 + 100 * std::sin(6 * fx + seed) + grain, 0.0, 255.0));
            row[3 * x + 1] = static_cast<uint8_t>(
                std::clamp(128 + 100 * std::cos(5 * fy - seed) + grain, 0.0, 255.0));
            // Here the clamp is needed: the product is 0 along the top and left edges, where a
            // grain of -3 would wrap to 253 in a byte. The two waves above stay between 25 and
            // 231.
            row[3 * x + 2] = static_cast<uint8_t>(std::clamp(255 * fx * fy + grain, 0.0, 255.0));
        }
        // The pictures lie one below the other in the store, so a slot's row y is found at slot *
        // h + y.
        WriteRgbRow(row.data(), 0, slot * h + y, w);
    }
}

// Lays an n x n grid over the working size and shifts its inner points at random. n must be at
// least 2, since the spacing divides by n - 1. The last row and column lie at h and w themselves,
// not at the last pixel.
void Grid(Mesh& mesh, int n, int jitter, uint32_t seed) {
    const int w = settings.workWidth, h = settings.workHeight;
    mesh.rows = mesh.cols = static_cast<int16_t>(n);
    uint32_t state = seed;
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            int x = static_cast<int>(std::lround(static_cast<double>(c) * w / (n - 1)));
            int y = static_cast<int>(std::lround(static_cast<double>(r) * h / (n - 1)));
            const int cellW = w / (n - 1), cellH = h / (n - 1);
            // A shift of at most a third of a cell keeps neighbours in order, since two of them
            // together close at most two thirds of the gap. At 320x200 with n = 40 a cell is 8 x
            // 5, so the jitter of 15 is cut to 2 across and 1 down.
            const int jx = std::min(jitter, cellW / 3), jy = std::min(jitter, cellH / 3);
            // Border points stay put, so the mesh still covers the whole picture. The test for jx
            // and jy leaves the grid even where cells are under 3 pixels.
            if (r > 0 && r < n - 1 && c > 0 && c < n - 1 && jx > 0 && jy > 0) {
                x += static_cast<int>(Lcg(state) % (2 * jx + 1)) - jx;
                y += static_cast<int>(Lcg(state) % (2 * jy + 1)) - jy;
            }
            mesh.points[r * n + c] = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
        }
    }
}

struct Result {
    double fps = 0;
    double seconds = 0;
};

// Whatever the directory out held is deleted before the run, so it must not name one with files to
// keep. The frame range in settings counts from 1 and includes its end, and the count has to fit
// 16 bits.
Result RunFrames(int frames, const std::string& out) {
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    settings.outputDir = out;
    settings.frames.totalFrames = static_cast<int16_t>(frames);
    settings.frames.startFrame = 1;
    settings.frames.endFrame = static_cast<int16_t>(frames);
    // The clock starts after the directory is emptied and made, so only the call to Kivo is
    // measured.
    const auto start = std::chrono::steady_clock::now();
    Kivo();
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {frames / s, s};
}

// The peers' JSON: {"mesh1": [[x, y], ...], "mesh2": ..., "rows": R, "cols": C} or the points
// alone as a square grid.
bool ReadJsonMeshes(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    // Finds the quoted key, then walks from the next bracket to the one that closes it, gathering
    // the numbers inside as one flat list of x, y pairs. A missing key or bracket ends in false.
    auto points = [&](const char* key, Mesh& mesh) {
        size_t at = s.find(std::string("\"") + key + "\"");
        if (at == std::string::npos) return false;
        at = s.find('[', at);
        std::vector<int> numbers;
        int depth = 0;
        for (size_t i = at; i < s.size(); ++i) {
            if (s[i] == '[')
                ++depth;
            else if (s[i] == ']') {
                if (--depth == 0) break;
            } else if (s[i] == '-' || std::isdigit(static_cast<unsigned char>(s[i]))) {
                char* end = nullptr;
                // Fractions are cut off towards zero, so 12.9 becomes 12.
                numbers.push_back(static_cast<int>(std::strtod(s.c_str() + i, &end)));
                // Stops on the number's last character because the loop steps on by one: for 12 at
                // positions 5 and 6, end is at 7 and i becomes 6.
                i = static_cast<size_t>(end - s.c_str()) - 1;
            }
        }
        const int count = static_cast<int>(numbers.size()) / 2;
        // The "rows" and "cols" entries are not consulted; the side comes from the number of
        // points. 144 points give 12, while 150 also round to 12 and are refused because 12 * 12
        // is not 150.
        const int n = static_cast<int>(std::lround(std::sqrt(count)));
        if (n * n != count || n < 2) return false;
        mesh.rows = mesh.cols = static_cast<int16_t>(n);
        for (int p = 0; p < count; ++p)
            mesh.points[p] = {static_cast<int16_t>(numbers[2 * p]),
                              static_cast<int16_t>(numbers[2 * p + 1])};
        return true;
    };
    // mesh1 is filled before mesh2 is looked for, so a false result can leave mesh1 already
    // changed.
    return points("mesh1", meshSet.mesh1) && points("mesh2", meshSet.mesh2);
}

// Accepts only uncompressed 24-bit pictures of exactly the working size, as nothing is scaled
// here. A file that cannot be opened reads as empty and fails the first length test.
bool LoadTga(const std::string& path, int slot) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (f.size() < 18 || f[2] != 2 || f[16] != 24) return false;
    const int w = f[12] | (f[13] << 8), h = f[14] | (f[15] << 8);
    if (w != settings.workWidth || h != settings.workHeight) return false;
    const bool topDown = (f[17] & 0x20) != 0;
    // The pixels follow the 18-byte header and an identification field whose length is the
    // header's first byte.
    const size_t at = 18 + f[0];
    if (f.size() < at + 3u * w * h) return false;
    for (int r = 0; r < h; ++r) {
        // A TGA without the top-down bit stores its bottom row first, so with 200 rows file row 0
        // goes to y = 199.
        const int y = topDown ? r : h - 1 - r;
        WriteRgbRow(f.data() + at + 3u * w * r, 0, slot * h + y, w);
    }
    return true;
}

// The median over `rounds` of the nanoseconds a frame takes to render, and to pack its file,
// over the sequence's frames.
void TimePhases(int frames, int rounds) {
    settings.frames.totalFrames = static_cast<int16_t>(frames);
    // Declared before the renderer that is given it, so it is also destroyed after it.
    const StorePages pages;
    FrameRenderer renderer(pages, CurrentFrameJob());
    std::vector<double> render, pack;
    const size_t rowBytes = 3 * static_cast<size_t>(settings.workWidth);
    std::vector<uint8_t> packets(TgaRowLimit(settings.workWidth));
    using Clock = std::chrono::steady_clock;
    for (int r = 0; r < rounds; ++r) {
        double rendering = 0, packing = 0;
        for (int f = 0; f < frames; ++f) {
            // Frames count from 0 here, unlike the range in settings, which starts at 1.
            const int16_t frame = static_cast<int16_t>(f);
            BuildFrameMesh(WarpFraction(frame, static_cast<int16_t>(frames)));
            // The mesh is built before the clock starts and is left out of both figures, while
            // working out the fade weights falls within the rendering time.
            const auto start = Clock::now();
            renderer.Render(meshSet.frameMesh, FadeWeights(frame, static_cast<int16_t>(frames)),
                            nullptr);
            const auto rendered = Clock::now();
            // The run-length packets of every row, as the frame's file takes them.
            for (int o = 0; settings.rleCompress != 0 && o < settings.workHeight; ++o)
                EncodeTgaRow(renderer.Picture() + o * rowBytes, settings.workWidth, packets.data());
            // With run-length packing off the loop above does nothing, and the packing time is
            // close to zero.
            const auto packed = Clock::now();
            rendering += std::chrono::duration<double, std::nano>(rendered - start).count();
            packing += std::chrono::duration<double, std::nano>(packed - rendered).count();
        }
        render.push_back(rendering / frames);
        pack.push_back(packing / frames);
    }
    // Sorting puts the median in the middle: with 9 rounds it is entry 4. The two lists are sorted
    // apart, so the two medians may come from different rounds.
    std::sort(render.begin(), render.end());
    std::sort(pack.begin(), pack.end());
    std::printf("RESULT {\"render_ns\": %.0f, \"pack_ns\": %.0f, \"frames\": %d, \"rounds\": %d}\n",
                render[render.size() / 2], pack[pack.size() / 2], frames, rounds);
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 20;
    std::string out = (std::filesystem::temp_directory_path() / "tarvik-bench-frames").string();
    std::string only, left, right, meshes;
    bool quick = false;
    // Arguments not known here are passed over without a message, which lets --rle, --resample,
    // --fli and --phases through to the later passes.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the option's value and moves i past it; an option that ends the line gets an empty
        // string.
        auto next = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
        if (a == "--frames")
            frames = std::atoi(next().c_str());
        else if (a == "--out")
            out = next();
        else if (a == "--only")
            only = next();
        else if (a == "--quick")
            quick = true;
        else if (a == "--left")
            left = next();
        else if (a == "--right")
            right = next();
        else if (a == "--meshes")
            meshes = next();
    }
    platform::SetBackend(platform::CreateHeadlessBackend(true));

    if (!left.empty()) {
        // One configuration on given inputs, for the side-by-side run with the peers.
        std::ifstream in(left, std::ios::binary);
        // Zeroed so that a left file that cannot be read gives a size of 0 x 0, and LoadTga then
        // refuses it.
        uint8_t head[18] = {};
        in.read(reinterpret_cast<char*>(head), 18);
        settings = Settings{};
        // The left picture sets the working size, and the right one must match it.
        Store(head[12] | (head[13] << 8), head[14] | (head[15] << 8));
        if (!LoadTga(left, SlotLeft) || !LoadTga(right, SlotRight) || !ReadJsonMeshes(meshes)) {
            std::fprintf(stderr, "cannot read the inputs\n");
            return 1;
        }
        settings.rleCompress = 0;
        // These switches are read only now because the reset of settings above would wipe them.
        for (int i = 1; i < argc; ++i) {
            if (std::string(argv[i]) == "--rle") settings.rleCompress = 1;
            if (std::string(argv[i]) == "--resample") settings.resample = 1;
            if (std::string(argv[i]) == "--fli") settings.makeFli = 1;
        }
        // Looked for in a pass of its own, so that --phases sees the other switches wherever it
        // stands on the command line.
        for (int i = 1; i < argc; ++i) {
            if (std::string(argv[i]) != "--phases") continue;
            TimePhases(frames, 9);
            return 0;
        }
        Result r = RunFrames(frames, out);
        std::printf(
            "RESULT {\"fps_loop\": %.2f, \"seconds\": %.4f, \"frames\": %d, \"peak_kib\": %ld}\n",
            r.fps, r.seconds, frames, PeakKib());
        return 0;
    }

    const int sizes[][2] = {{320, 200}, {640, 480}, {1024, 768}};
    const int meshSizes[] = {2, 10, 40};
    std::printf("%-10s %-6s %-8s %-7s %-4s %9s %9s\n", "size", "mesh", "sampling", "spline", "rle",
                "fps", "peak MiB");
    for (const auto& size : sizes) {
        char name[32];
        std::snprintf(name, sizeof name, "%dx%d", size[0], size[1]);
        if (!only.empty() && only != name) continue;
        settings = Settings{};
        Store(size[0], size[1]);
        FillPicture(SlotLeft, 1);
        FillPicture(SlotRight, 2);
        for (int n : meshSizes) {
            for (int resample = 0; resample <= 1; ++resample) {
                for (int spline = 0; spline <= 1; ++spline) {
                    for (int rle = 0; rle <= 1; ++rle) {
                        // A quick run keeps the 10x10 mesh with nearest sampling and no spline, so
                        // each size prints two lines, one for each rle setting, instead of 24.
                        if (quick && (resample || spline || n != 10)) continue;
                        // Fixed seeds give every mode the same pair of meshes at a given size and
                        // density, so their speeds can be compared; the two seeds differ so that
                        // there is something to warp.
                        Grid(meshSet.mesh1, n, 15, 7);
                        Grid(meshSet.mesh2, n, 15, 11);
                        settings.resample = static_cast<int16_t>(resample);
                        settings.splineMorph = static_cast<int16_t>(spline);
                        settings.rleCompress = static_cast<int16_t>(rle);
                        // Four-point sampling runs on a quarter of the frames, 5 for the default
                        // 20, but never fewer than 2. The rate is still per frame.
                        const int count = resample ? std::max(2, frames / 4) : frames;
                        Result r = RunFrames(count, out);
                        std::printf("%-10s %-6s %-8s %-7s %-4s %9.1f %9.1f\n", name,
                                    (std::to_string(n) + "x" + std::to_string(n)).c_str(),
                                    resample ? "four" : "nearest", spline ? "on" : "off",
                                    rle ? "yes" : "no", r.fps, PeakKib() / 1024.0);
                        // Flushed so that each line shows as soon as it is measured, even through
                        // a pipe.
                        std::fflush(stdout);
                    }
                }
            }
        }
    }
    std::filesystem::remove_all(out);
    return 0;
}
