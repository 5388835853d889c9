// Scripted sessions of the whole program on the sample pictures, and looks at their screens.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/png_file.h"
#include "process_runner.h"

struct Screen {
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool operator==(const Screen& o) const = default;
};

inline Screen LoadShot(const std::string& path) {
    Screen s;
    EXPECT_TRUE(platform::ReadPng(path, s.pixels, s.width, s.height)) << path;
    return s;
}

// The default mesh colour, red, as the DAC shows it.
inline bool IsMeshRed(uint32_t rgb) {
    return (rgb >> 16 & 0xFF) >= 200 && (rgb >> 8 & 0xFF) < 60 && (rgb & 0xFF) < 60;
}

// Mesh-coloured pixels of column x between rows y1 and y2.
inline int RedInColumn(const Screen& s, int x, int y1, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y) n += IsMeshRed(s.At(x, y)) ? 1 : 0;
    return n;
}

inline int RedInRow(const Screen& s, int y, int x1, int x2) {
    int n = 0;
    for (int x = x1; x <= x2; ++x) n += IsMeshRed(s.At(x, y)) ? 1 : 0;
    return n;
}

// Runs FACE.TGA and CAT.TGA with the options and the script in a fresh directory.
inline ProcessResult RunSession(const std::string& script, std::vector<std::string> options,
                                std::string& dir,
                                std::vector<std::pair<std::string, std::string>> env = {}) {
    dir = MakeTempDir();
    ProcessOptions o;
    o.workDir = dir;
    o.args = {SourcePath("samples/FACE.TGA"), SourcePath("samples/CAT.TGA")};
    o.args.insert(o.args.end(), options.begin(), options.end());
    o.script = script;
    o.env = std::move(env);
    return RunTarvik(o);
}
