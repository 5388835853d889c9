// Shared pieces of the mesh, warp, sequence and animation tests: a fresh image store with
// coordinate-encoded pictures, a scratch directory, a TGA decoder and the Debian python.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/run_state.h"
#include "base/settings.h"
#include "image/ems.h"
#include "image/image_store.h"
#include "mesh/mesh_model.h"
#include "platform/backend.h"
#include "platform/emm.h"
#include "platform/emulated_pc.h"
#include "platform/keyboard.h"
#include "platform/script.h"
#include "script_fixture.h"
#include "store_fixture.h"

namespace morphtest {

// Blue comes first, as in the store's RGB rows and in TGA pixels, so three bytes can be taken over
// in order.
struct Bgr {
    uint8_t b = 0, g = 0, r = 0;
    bool operator==(const Bgr& o) const { return b == o.b && g == o.g && r == o.r; }
};

// Lets a failed comparison print the pixel. Without the int casts the bytes would come out as
// characters.
inline std::ostream& operator<<(std::ostream& os, const Bgr& p) {
    return os << "(b" << int(p.b) << " g" << int(p.g) << " r" << int(p.r) << ")";
}

// Red and green tell the column and row, blue which picture it is.
inline Bgr Encoded(int x, int y, int picture) {
    // For picture 1 at (10, 30) blue is 100 + 40 % 37 = 103. Pictures 0 to 2 keep separate blue
    // ranges, 0-36, 100-136 and 200-236. Red and green wrap at 256, so column 300 has red 44.
    return {static_cast<uint8_t>(picture * 100 + (x + y) % 37), static_cast<uint8_t>(y),
            static_cast<uint8_t>(x)};
}

// A fresh manager and store for W x H, headless, no script, empty key buffer, default settings.
inline void FreshStore(int width, int height, bool mode256 = false) {
    const int64_t need = PagesNeeded(width, height, mode256) + SavedAreaPages(mode256) + 8;
    // Overwrites the value left by an earlier test, and does so before the emulated machine is
    // reset and the store allocated. The count is never below 2048 pages.
    setenv("TARVIK_EMS_PAGES", std::to_string(need > 2048 ? need : 2048).c_str(), 1);
    ResetRunState();
    platform::ResetEmulatedPc();
    // The size is stored after the resets, so they cannot undo it, and before the allocation and
    // the tables that depend on it.
    settings.workWidth = static_cast<int16_t>(width);
    settings.workHeight = static_cast<int16_t>(height);
    settings.mode256 = mode256 ? 1 : 0;
    // Keeps whatever the allocation prints out of the test's output; the captured text is dropped.
    testing::internal::CaptureStdout();
    AllocateImageStore();
    testing::internal::GetCapturedStdout();
    FillRowStartTable();
    ResetMeshes();
}

// The slots lie one below the other in the store: with a height of 200, row 5 of slot 1 is store
// row 205.
inline void FillSlot(int slot, const std::function<Bgr(int, int)>& pixel) {
    const int w = settings.workWidth, h = settings.workHeight;
    std::vector<uint8_t> row(3 * w);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Bgr p = pixel(x, y);
            row[3 * x] = p.b;
            row[3 * x + 1] = p.g;
            row[3 * x + 2] = p.r;
        }
        WriteRgbRow(row.data(), 0, slot * h + y, w);
    }
}

// Returns the pixels row by row from the top, so (x, y) is at y * width + x.
inline std::vector<Bgr> ReadSlot(int slot) {
    const int w = settings.workWidth, h = settings.workHeight;
    std::vector<uint8_t> row(3 * w);
    std::vector<Bgr> out;
    for (int y = 0; y < h; ++y) {
        ReadRgbRow(row.data(), 0, slot * h + y, w);
        for (int x = 0; x < w; ++x) out.push_back({row[3 * x], row[3 * x + 1], row[3 * x + 2]});
    }
    return out;
}

// The size and type may be filled in even when decoding fails, so check ok before using the
// pixels.
struct TgaImage {
    int width = 0, height = 0, type = 0;
    std::vector<Bgr> pixels;  // top row first
    bool ok = false;
};

// A file that cannot be opened gives an empty vector, the same as an empty file; DecodeTga then
// turns it down as shorter than a header.
inline std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

inline std::string ReadFileText(const std::string& path) {
    std::vector<uint8_t> bytes = ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// A 24-bit TGA, raw or run-length, either row order.
inline TgaImage DecodeTga(const std::string& path) {
    TgaImage img;
    std::vector<uint8_t> f = ReadFile(path);
    if (f.size() < 18) return img;
    img.type = f[2];
    img.width = f[12] | (f[13] << 8);
    img.height = f[14] | (f[15] << 8);
    // The pixel data starts after the 18-byte header and an identification field whose length is
    // in the first byte.
    size_t at = 18 + f[0];
    std::vector<Bgr> rows;
    auto pixel = [&](Bgr& p) {
        if (at + 3 > f.size()) return false;
        p = {f[at], f[at + 1], f[at + 2]};
        at += 3;
        return true;
    };
    const size_t total = static_cast<size_t>(img.width) * img.height;
    while (rows.size() < total) {
        Bgr p;
        if (img.type == 2) {
            if (!pixel(p)) return img;
            rows.push_back(p);
            continue;
        }
        if (at >= f.size()) return img;
        uint8_t c = f[at++];
        // The low seven bits hold the count less one. 0x83 means one pixel repeated 4 times, 0x03
        // means 4 separate pixels. A last packet may run past the image; the copy below ignores
        // the surplus.
        int n = (c & 0x7F) + 1;
        if (c & 0x80) {
            if (!pixel(p)) return img;
            for (int k = 0; k < n; ++k) rows.push_back(p);
        } else {
            for (int k = 0; k < n; ++k) {
                if (!pixel(p)) return img;
                rows.push_back(p);
            }
        }
    }
    // Without this bit the file starts with the bottom row, so in an image 200 high its first row
    // goes to row 199.
    const bool topDown = (f[17] & 0x20) != 0;
    img.pixels.resize(total);
    for (int r = 0; r < img.height; ++r)
        for (int x = 0; x < img.width; ++x)
            img.pixels[(topDown ? r : img.height - 1 - r) * img.width + x] =
                rows[r * img.width + x];
    img.ok = true;
    return img;
}

// A directory of its own for one test, removed afterwards.
class ScratchDir {
  public:
    ScratchDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tarvik-morph-XXXXXX").string();
        // mkdtemp writes the final name over the X characters, so it needs a writable buffer
        // ending in a zero byte.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        path_ = mkdtemp(buffer.data());
    }
    ~ScratchDir() {
        // The overload with an error code does not throw for a failed removal, which matters in a
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// Runs the Debian python on a script file with arguments; its exit status.
inline int RunPython(const std::string& script, const std::string& arguments) {
    // The shell splits this line at spaces, so the paths must contain none. On Linux the result is
    // a wait status, where exit code 1 arrives as 256; compare it with 0 only.
    std::string command = "/usr/bin/python3 " + script + " " + arguments;
    return std::system(command.c_str());
}

inline void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
}

// Needs at least 2 rows and 2 columns, as it divides by one less than each. Multiplying first puts
// the last line exactly on the border: width 100 with 4 columns gives 0, 33, 66, 100.
inline void SetMeshGrid(Mesh& mesh, int rows, int cols) {
    mesh.rows = static_cast<int16_t>(rows);
    mesh.cols = static_cast<int16_t>(cols);
    const int w = settings.workWidth, h = settings.workHeight;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            mesh.points[r * cols + c] = {static_cast<int16_t>(c * w / (cols - 1)),
                                         static_cast<int16_t>(r * h / (rows - 1))};
}

}  // namespace morphtest
