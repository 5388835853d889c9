// Time of the run-length packets of whole frames, row by row as the frame writer makes them.
// Frames: the P6 pictures given (default: the peer benchmark's 640x480 astronaut and chelsea,
// and their half-way blend), a random frame (no runs) and a flat one (runs only). Prints the
// median ns per frame and a digest of the packets, to compare builds.
//
//   bench_tga_row_encoding [repetitions] [picture.ppm ...]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "image/tga_writer.h"

namespace {

struct Frame {
    std::string name;
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;  // rows of 3W bytes and one spare byte at the end
};

bool ReadPpm(const std::string& path, Frame& frame) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    if (!(in >> magic >> frame.width >> frame.height >> maxValue) || magic != "P6" ||
        maxValue != 255)
        return false;
    in.get();
    frame.bytes.assign(3 * size_t(frame.width) * frame.height + 1, 0);
    in.read(reinterpret_cast<char*>(frame.bytes.data()), frame.bytes.size() - 1);
    frame.name = path.substr(path.find_last_of('/') + 1);
    return bool(in);
}

uint64_t Digest(const uint8_t* bytes, size_t count, uint64_t h) {
    for (size_t i = 0; i < count; ++i) h = (h ^ bytes[i]) * 1099511628211u;
    return h;
}

}  // namespace

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    std::vector<std::string> paths(argv + std::min(argc, 2), argv + argc);
    if (paths.empty())
        paths = {"/tmp/morph-peers/inputs/astronaut_640x480.ppm",
                 "/tmp/morph-peers/inputs/chelsea_640x480.ppm"};
    std::vector<Frame> frames;
    for (const std::string& path : paths) {
        Frame frame;
        if (!ReadPpm(path, frame)) {
            std::fprintf(stderr, "cannot read %s (P6, 8 bits)\n", path.c_str());
            return 1;
        }
        frames.push_back(std::move(frame));
    }
    if (frames.size() >= 2 && frames[0].bytes.size() == frames[1].bytes.size()) {
        Frame blend = frames[0];
        blend.name = "blend";
        for (size_t i = 0; i < blend.bytes.size(); ++i)
            blend.bytes[i] = uint8_t((frames[0].bytes[i] + frames[1].bytes[i]) / 2);
        frames.push_back(std::move(blend));
    }
    Frame noise{"noise", 640, 480, std::vector<uint8_t>(3 * 640 * 480 + 1)};
    std::mt19937 random(7);
    for (uint8_t& b : noise.bytes) b = uint8_t(random());
    frames.push_back(noise);
    frames.push_back(Frame{"flat", 640, 480, std::vector<uint8_t>(3 * 640 * 480 + 1, 90)});

    for (const Frame& frame : frames) {
        std::vector<uint8_t> out(TgaRowLimit(frame.width));
        std::vector<double> times;
        uint64_t digest = 0;
        size_t packed = 0;
        for (int r = 0; r < repetitions; ++r) {
            uint64_t h = 14695981039346656037u;
            size_t total = 0;
            const auto start = std::chrono::steady_clock::now();
            for (int y = 0; y < frame.height; ++y) {
                const uint8_t* row = frame.bytes.data() + 3 * size_t(frame.width) * y;
                const size_t n = EncodeTgaRow(row, frame.width, out.data());
                total += n;
                if (r == 0) h = Digest(out.data(), n, h);
            }
            const auto end = std::chrono::steady_clock::now();
            times.push_back(std::chrono::duration<double, std::nano>(end - start).count());
            if (r == 0) digest = h, packed = total;
        }
        std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
        std::printf("%-28s %5dx%-5d %9.0f ns/frame  %8zu bytes  digest %016llx\n",
                    frame.name.c_str(), frame.width, frame.height, times[times.size() / 2], packed,
                    static_cast<unsigned long long>(digest));
    }
    return 0;
}
