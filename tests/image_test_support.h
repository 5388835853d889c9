// Shared by the image tests: temporary directories, the independent tools (Debian's python3
// with Pillow and numpy, ImageMagick, giflib, ffmpeg), a fresh image store, slot contents, and
// runs of the real program.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/settings.h"
#include "image/ems.h"
#include "image/image_store.h"
#include "platform/emm.h"

namespace image_test {

namespace fs = std::filesystem;

inline const char* kPython = "/usr/bin/python3";

// A fresh directory under the system's temporary directory, removed at the end of the test.
class TempDir {
public:
    TempDir() {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("tarvik_") + (info ? info->test_suite_name() : "x") + "_" +
                           (info ? info->name() : "y");
        for (char& c : name)
            if (c == '/') c = '_';
        path_ = fs::temp_directory_path() / name;
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    std::string str() const { return path_.string(); }

private:
    fs::path path_;
};

inline std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

inline std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::string ReadText(const std::string& path) {
    std::vector<uint8_t> bytes = ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Runs a shell command; its exit code (or -1).
inline int Shell(const std::string& command) {
    int status = std::system(command.c_str());
    if (status == -1) return -1;
    // system() hands back the shell's wait status; the shell reports the code in its high byte.
    return (status >> 8) & 0xFF;
}

inline bool HaveCommand(const std::string& name) {
    return Shell("command -v " + name + " >/dev/null 2>&1") == 0;
}

// The independent tools must be there (CI installs them); a missing one fails the test plainly.
#define REQUIRE_TOOL(name)                                                                    \
    do {                                                                                      \
        if (!::image_test::HaveCommand(name)) FAIL() << "missing tool '" << (name)            \
                                                     << "' (./build.sh installs it)";         \
    } while (0)

#define REQUIRE_PILLOW()                                                                      \
    do {                                                                                      \
        if (::image_test::Shell(std::string(::image_test::kPython) +                          \
                                " -c 'import PIL, numpy' >/dev/null 2>&1") != 0)              \
            FAIL() << "missing " << ::image_test::kPython                                     \
                   << " with PIL and numpy (python3-pil, python3-numpy)";                     \
    } while (0)

// Runs a Python program in `dir`; the program's output goes to dir/python.log, shown on
// failure. Returns true on success.
inline bool RunPython(const TempDir& dir, const std::string& program, std::string* log = nullptr) {
    std::string script = dir / "script.py";
    std::ofstream(script) << program;
    std::string out = dir / "python.log";
    int rc = Shell("cd " + Quote(dir.str()) + " && " + kPython + " " + Quote(script) + " >" +
                   Quote(out) + " 2>&1");
    if (log) *log = ReadText(out);
    if (rc != 0) ADD_FAILURE() << "python failed (" << rc << "):\n" << ReadText(out);
    return rc == 0;
}

// A fresh manager and an empty store; the working size as given (-1: taken from the image).
inline void FreshStore(int width, int height, bool mode256 = false) {
    ReleaseImageStore();
    platform::emm::ResetManager();
    EmsForget();
    imageStore = ImageStore{};
    settings = Settings{};
    settings.workWidth = static_cast<int16_t>(width);
    settings.workHeight = static_cast<int16_t>(height);
    settings.mode256 = mode256 ? 1 : 0;
}

// Every byte of one RGB slot, top row first, 3W bytes a row (blue, green, red).
inline std::vector<uint8_t> SlotBytes(int slot) {
    int w = settings.workWidth;
    int h = settings.workHeight;
    std::vector<uint8_t> bytes(3 * static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) ReadRgbRow(bytes.data() + 3 * static_cast<size_t>(w) * y, 0, slot * h + y, w);
    return bytes;
}

// An RGB picture (red, green, blue, top row first) as the store holds it.
inline std::vector<uint8_t> RgbToBgr(const std::vector<uint8_t>& rgb) {
    std::vector<uint8_t> bgr(rgb.size());
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        bgr[i] = rgb[i + 2];
        bgr[i + 1] = rgb[i + 1];
        bgr[i + 2] = rgb[i];
    }
    return bgr;
}

// The first differing pixel of two pictures of width w, as a message; empty when equal.
inline std::string FirstDifference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want,
                                   int w) {
    if (got.size() != want.size())
        return "sizes differ: " + std::to_string(got.size()) + " vs " + std::to_string(want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i] != want[i]) {
            size_t pixel = i / 3;
            std::ostringstream s;
            s << "pixel (" << pixel % w << ", " << pixel / w << ") byte " << i % 3 << ": got "
              << int(got[i]) << ", want " << int(want[i]);
            return s.str();
        }
    }
    return "";
}

struct RunResult {
    int exitCode = -1;
    std::string output;  // standard output and standard error
};

// The real program, headless, in `dir`, with the words given (already quoted as needed);
// a run that takes too long is killed, so no test can hang.
inline RunResult RunTarvik(const TempDir& dir, const std::string& words, const std::string& env = "") {
    std::string out = dir / "tarvik.out";
    std::string command = "cd " + Quote(dir.str()) + " && TARVIK_VIDEO=headless " + env +
                          " timeout 60 " + Quote(TARVIK_EXE) + " " + words + " >" + Quote(out) +
                          " 2>&1 </dev/null";
    RunResult result;
    result.exitCode = Shell(command);
    result.output = ReadText(out);
    return result;
}

}  // namespace image_test

namespace image_test {

// Python helpers the tests' generator programs start with: pictures designed to expose faults
// (coordinate-encoded channels, distinct per channel, flat stretches for runs) and the reference
// decoding of a file by Pillow, written as raw RGB next to it (name + ".ref").
inline const char* kPythonPreamble = R"PY(
import subprocess, sys
import numpy as np
from PIL import Image

def coord_picture(w, h, seed=1):
    y, x = np.mgrid[0:h, 0:w]
    rgb = np.zeros((h, w, 3), np.uint8)
    rgb[..., 0] = (4 * x + 7 + seed) & 255
    rgb[..., 1] = (5 * y + 3 * seed) & 255
    rgb[..., 2] = (x * y * 3 + 11 * seed) & 255
    # flat stretches, so that run-length encoders write runs of every length
    rgb[h // 3, :] = (200, 100, 50)
    if w > 8:
        rgb[h // 2, 2:w - 3] = (10, 20, 30)
    return rgb

def noise_picture(w, h, seed=7):
    return np.random.default_rng(seed).integers(0, 256, (h, w, 3), dtype=np.uint8)

def palette_picture(w, h, colours=256, seed=3):
    """A P-mode picture of distinct, asymmetric palette entries, index by position."""
    y, x = np.mgrid[0:h, 0:w]
    index = ((x * 7 + y * 13 + (x * y) // 5) % colours).astype(np.uint8)
    pal = []
    for i in range(colours):
        pal += [(i * 3 + seed) & 255, (255 - i * 5) & 255, (i * 37 + 11) & 255]
    im = Image.fromarray(index, 'P')
    im.putpalette(pal)
    return im

def reference(name):
    data = Image.open(name).convert('RGB').tobytes()
    open(name + '.ref', 'wb').write(data)
    return data

def ffmpeg_rgb(name):
    # ffmpeg's probe cannot always tell a TGA file by its content; name the decoder.
    forced = ['-f', 'image2', '-c:v', 'targa'] if name.lower().endswith('.tga') else []
    return subprocess.run(['ffmpeg', '-loglevel', 'error', *forced, '-i', name, '-f', 'rawvideo',
                           '-pix_fmt', 'rgb24', '-'], check=True, capture_output=True).stdout

def magick_raw(rgb, name, *options):
    h, w, _ = rgb.shape
    open(name + '.rgb', 'wb').write(rgb.tobytes())
    subprocess.run(['convert', '-size', '%dx%d' % (w, h), '-depth', '8', 'rgb:' + name + '.rgb',
                    *options, name], check=True)
)PY";

}  // namespace image_test
