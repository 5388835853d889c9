// Scripted sessions of the whole program on the sample pictures, and looks at their screens.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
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

struct Step {
    std::string name;
    std::string actions;  // layout units
};

// Each step, then a shot; both buttons redraw the panels; a second shot, which must be the
// same. The pointer waits in an empty corner for both.
inline void ExpectStepsRedrawn(const std::vector<std::string>& options,
                               const std::vector<Step>& steps) {
    std::string script = "move 320 240\n";
    for (size_t k = 0; k < steps.size(); ++k) {
        std::string n = std::to_string(k);
        script += steps[k].actions + "move 600 470\nwait 1\nshot a" + n +
                  ".png\npress both\nrelease\n" + "move 600 470\nwait 1\nshot b" + n + ".png\n";
    }
    script += "click 100 384\nkey y\n";
    std::string dir;
    ProcessResult r = RunSession(script, options, dir);
    const std::string mode = options.empty() ? "" : options[0];
    ASSERT_EQ(r.exitCode, 0) << mode << r.out << r.err;
    bool clean = true;
    for (size_t k = 0; k < steps.size(); ++k) {
        std::string n = std::to_string(k);
        Screen shown = LoadShot(dir + "/a" + n + ".png");
        Screen redrawn = LoadShot(dir + "/b" + n + ".png");
        ASSERT_EQ(shown.pixels.size(), redrawn.pixels.size()) << mode << " " << steps[k].name;
        int stray = 0;
        size_t first = 0;
        for (size_t i = 0; i < shown.pixels.size(); ++i)
            if (shown.pixels[i] != redrawn.pixels[i] && stray++ == 0) first = i;
        EXPECT_EQ(stray, 0) << mode << ", after \"" << steps[k].name << "\": first at ("
                            << first % static_cast<size_t>(shown.width) << ", "
                            << first / static_cast<size_t>(shown.width) << ")";
        clean = clean && stray == 0;
    }
    if (clean) std::filesystem::remove_all(dir);
}
