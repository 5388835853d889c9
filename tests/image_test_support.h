// Shared by the image tests: temporary directories, the independent tools (Debian's python3
// with Pillow and numpy, ImageMagick, giflib, ffmpeg), a fresh image store, slot contents, and
// runs of the real program.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/run_state.h"
#include "base/settings.h"
#include "image/ems.h"
#include "image/image_store.h"
#include "platform/emm.h"
#include "platform/emulated_pc.h"
#include "store_fixture.h"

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
        // Unique per run, so that two builds' tests can run side by side.
        std::ostringstream unique;
        unique << name << "_" << std::random_device{}() << "_"
               << std::chrono::steady_clock::now().time_since_epoch().count();
        path_ = fs::temp_directory_path() / unique.str();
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
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

inline std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

inline std::string ReadText(const std::string& path) {
    std::vector<uint8_t> bytes = ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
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
#define REQUIRE_TOOL(name)                                                        \
    do {                                                                          \
        if (!::image_test::HaveCommand(name))                                     \
            FAIL() << "missing tool '" << (name) << "' (./build.sh installs it)"; \
    } while (0)

#define REQUIRE_PILLOW()                                                         \
    do {                                                                         \
        if (::image_test::Shell(std::string(::image_test::kPython) +             \
                                " -c 'import PIL, numpy' >/dev/null 2>&1") != 0) \
            FAIL() << "missing " << ::image_test::kPython                        \
                   << " with PIL and numpy (python3-pil, python3-numpy)";        \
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
    ResetRunState();
    platform::ResetEmulatedPc();
    settings.workWidth = static_cast<int16_t>(width);
    settings.workHeight = static_cast<int16_t>(height);
    settings.mode256 = mode256 ? 1 : 0;
}

// Every byte of one RGB slot, top row first, 3W bytes a row (blue, green, red).
inline std::vector<uint8_t> SlotBytes(int slot) {
    int w = settings.workWidth;
    int h = settings.workHeight;
    std::vector<uint8_t> bytes(3 * static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        ReadRgbRow(bytes.data() + 3 * static_cast<size_t>(w) * y, 0, slot * h + y, w);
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
inline std::string FirstDifference(const std::vector<uint8_t>& got,
                                   const std::vector<uint8_t>& want, int w) {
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
inline RunResult RunTarvik(const TempDir& dir, const std::string& words,
                           const std::string& env = "") {
    std::string out = dir / "tarvik.out";
    // Once both images are in, the user quits at once (16-colour screen: layout is pixels).
    std::string script = dir / "quit.script";
    std::ofstream(script) << "click 100 384\nkey y\n";
    std::string command =
        "cd " + Quote(dir.str()) +
        " && TARVIK_VIDEO=headless TARVIK_VESA_MODES= TARVIK_SCRIPT=" + Quote(script) + " " + env +
        " timeout 60 " + Quote(TARVIK_EXE) + " " + words + " >" + Quote(out) + " 2>&1 </dev/null";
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

// Python helpers for GIF files of our own making: an LZW encoder (with or without a clear code
// at a full table), sub-blocks, a writer for every structural variant, and a profile of the
// codes of a file (how full its table gets, where its clear codes come).
inline const char* kPythonGifKit = R"PY(
import struct

class CodeWriter:
    """Writes codes least significant bit first with the code size a GIF decoder is at."""
    def __init__(self):
        self.acc = 0; self.nbits = 0; self.out = bytearray()
        self.size = 9; self.slot = 258; self.after_clear = True
    def put(self, code):
        self.acc |= code << self.nbits; self.nbits += self.size
        while self.nbits >= 8:
            self.out.append(self.acc & 255); self.acc >>= 8; self.nbits -= 8
        if code == 256:
            self.size, self.slot, self.after_clear = 9, 258, True
        elif code == 257:
            pass
        elif self.after_clear:
            self.after_clear = False
        else:
            if self.slot < 4096: self.slot += 1
            if self.slot >= (1 << self.size) and self.size < 12: self.size += 1
    def data(self):
        out = bytes(self.out)
        if self.nbits: out += bytes([self.acc & 255])
        return out

def lzw_encode(indices, clear_at_full=True, end_code=True, start_clear=True):
    cw = CodeWriter()
    if start_clear: cw.put(256)
    table = {}; nxt = 258
    it = iter(indices)
    try: w = next(it)
    except StopIteration:
        if end_code: cw.put(257)
        return cw.data()
    for k in it:
        key = (w, k)
        code = table.get(key)
        if code is not None:
            w = code; continue
        cw.put(w)
        if nxt < 4096:
            table[key] = nxt; nxt += 1
            if nxt == 4096 and clear_at_full:
                cw.put(256); table = {}; nxt = 258
        w = k
    cw.put(w)
    if end_code: cw.put(257)
    return cw.data()

def sub_blocks(data, terminator=True):
    out = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk)); out += chunk
    if terminator: out.append(0)
    return bytes(out)

def table_field(pal):
    n = len(pal) // 3
    f = 0
    while (2 << f) < n: f += 1
    return f, bytes(pal) + bytes(3 * (2 << f) - len(pal))

def write_gif(name, w, h, indices, gpal=None, lpal=None, version=b'89a', exts=(), clear_at_full=True,
              end_code=True, terminator=True, trailer=True, min_code=8, interlace=False):
    out = bytearray(b'GIF' + version + struct.pack('<HH', w, h))
    if gpal is not None:
        f, table = table_field(gpal)
        out += bytes([0x80 | 0x70 | f, 0, 0]) + table
    else:
        out += bytes([0x70, 0, 0])
    for label, blocks in exts:
        out += bytes([0x21, label])
        for b in blocks: out += bytes([len(b)]) + b
        out.append(0)
    flags = 0x40 if interlace else 0
    ltable = b''
    if lpal is not None:
        f, ltable = table_field(lpal)
        flags |= 0x80 | f
    out += b',' + struct.pack('<HHHHB', 0, 0, w, h, flags) + ltable
    out.append(min_code)
    out += sub_blocks(lzw_encode(indices, clear_at_full, end_code), terminator)
    if trailer: out.append(0x3B)
    open(name, 'wb').write(out)

def image_data(name):
    """The LZW minimum code size and the joined data sub-blocks of the first image."""
    d = open(name, 'rb').read()
    p = 13
    if d[10] & 0x80: p += 3 * (2 << (d[10] & 7))
    while d[p] == 0x21:
        p += 2
        while d[p]: p += d[p] + 1
        p += 1
    assert d[p] == 0x2C
    flags = d[p + 9]; p += 10
    if flags & 0x80: p += 3 * (2 << (flags & 7))
    min_code = d[p]; p += 1
    data = bytearray()
    while p < len(d) and d[p]:
        data += d[p + 1:p + 1 + d[p]]; p += d[p] + 1
    return min_code, bytes(data)

def lzw_profile(name):
    """(largest table size reached, clear codes at a full table, codes read at a full table)."""
    min_code, data = image_data(name)
    assert min_code == 8
    data += b'\0\0\0'
    pos = 0; size = 9; slot = 258; after_clear = True
    largest = 0; clears_at_full = 0; codes_at_full = 0
    limit = 8 * (len(data) - 3)
    while pos + size <= limit:
        i = pos >> 3
        code = ((data[i] | data[i + 1] << 8 | data[i + 2] << 16) >> (pos & 7)) & ((1 << size) - 1)
        pos += size
        if code == 256:
            if slot >= 4095: clears_at_full += 1
            size, slot, after_clear = 9, 258, True
            continue
        if code == 257: break
        if after_clear:
            after_clear = False; continue
        if slot < 4096: slot += 1
        else: codes_at_full += 1
        if slot >= (1 << size) and size < 12: size += 1
        largest = max(largest, slot)
    return largest, clears_at_full, codes_at_full
)PY";

}  // namespace image_test
