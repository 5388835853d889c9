// Shared set-up of the screen tests: a headless emulated PC in one of the four modes, the
// sample images in the image store (grey display copies), fonts and a mesh.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/run_state.h"
#include "base/settings.h"
#include "image/colour_reduction.h"
#include "image/ems.h"
#include "image/frame_name.h"
#include "image/image_store.h"
#include "image/panel_scale.h"
#include "mesh/mesh_model.h"
#include "platform/backend.h"
#include "platform/emm.h"
#include "platform/emulated_pc.h"
#include "platform/graphics_library.h"
#include "platform/mouse_driver.h"
#include "platform/script.h"
#include "platform/video_adapter.h"
#include "script_fixture.h"
#include "store_fixture.h"
#include "ui/fonts.h"
#include "ui/main_screen.h"
#include "ui/pointer.h"
#include "ui/video_modes.h"

namespace screen_test {

struct ModeCase {
    const char* name;
    const char* word;
    int width;
    int height;
    bool planar;
};

inline const ModeCase kModes[] = {
    {"1024", "/1024", 1024, 768, false},
    {"800", "/800", 800, 600, false},
    {"640", "/640", 640, 480, false},
    {"640-16", "/640-16", 640, 480, true},
};

// A test-only reader for the samples: uncompressed 24-bit bottom-up TGA, blue-green-red.
inline bool ReadSampleTga(const std::string& path, int& w, int& h,
                          std::vector<uint8_t>& bgrTopDown) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    uint8_t header[18];
    bool ok = std::fread(header, 1, 18, f) == 18 && header[2] == 2 && header[16] == 24;
    w = header[12] | header[13] << 8;
    h = header[14] | header[15] << 8;
    std::fseek(f, 18 + header[0], SEEK_SET);
    std::vector<uint8_t> raw(static_cast<size_t>(w) * h * 3);
    ok = ok && std::fread(raw.data(), 1, raw.size(), f) == raw.size();
    std::fclose(f);
    if (!ok) return false;
    bool topFirst = (header[17] & 0x20) != 0;
    bgrTopDown.resize(raw.size());
    for (int y = 0; y < h; ++y) {
        int src = topFirst ? y : h - 1 - y;
        std::copy(raw.begin() + static_cast<long>(src) * w * 3,
                  raw.begin() + static_cast<long>(src + 1) * w * 3,
                  bgrTopDown.begin() + static_cast<long>(y) * w * 3);
    }
    return true;
}

// A stand-in for the colour reduction: 60 colours of a 5 x 4 x 3 red-green-blue grid and two
// greys, the same table for both images, display indexes 4..65 (left) and 66..127 (right).
inline void CubeColour(int e, uint8_t bgr[3]) {
    if (e >= 60) {
        bgr[0] = bgr[1] = bgr[2] = static_cast<uint8_t>(e == 60 ? 96 : 192);
        return;
    }
    bgr[2] = static_cast<uint8_t>(e % 5 * 255 / 4);
    bgr[1] = static_cast<uint8_t>(e / 5 % 4 * 255 / 3);
    bgr[0] = static_cast<uint8_t>(e / 20 * 255 / 2);
}

inline void ReduceToCube(const uint8_t* bgr, int w, uint8_t* index, int k) {
    uint8_t cube[62][3];
    for (int e = 0; e < 62; ++e) {
        CubeColour(e, cube[e]);
        uint8_t* table = k == 0 ? LeftColours[e] : RightColours[e];
        for (int c = 0; c < 3; ++c) table[c] = cube[e][c];
    }
    for (int x = 0; x < w; ++x) {
        int best = 0, bestDistance = 1 << 30;
        for (int e = 0; e < 62; ++e) {
            int d = 0;
            for (int c = 0; c < 3; ++c) {
                int diff = bgr[3 * x + c] - cube[e][c];
                d += diff * diff;
            }
            if (d < bestDistance) {
                bestDistance = d;
                best = e;
            }
        }
        index[x] = static_cast<uint8_t>(4 + 62 * k + best);
    }
}

// Both samples into SlotLeft and SlotRight, and display copies into the index rows: greys
// (0..63), or with colorDisplay the cube colours.
inline void LoadSamples() {
    const char* names[2] = {"FACE.TGA", "CAT.TGA"};
    for (int k = 0; k < 2; ++k) {
        int w = 0, h = 0;
        std::vector<uint8_t> bgr;
        ASSERT_TRUE(
            ReadSampleTga(std::string(TARVIK_SOURCE_DIR) + "/samples/" + names[k], w, h, bgr));
        ASSERT_EQ(w, settings.workWidth);
        ASSERT_EQ(h, settings.workHeight);
        std::vector<uint8_t> index(static_cast<size_t>(w));
        for (int y = 0; y < h; ++y) {
            const uint8_t* row = bgr.data() + static_cast<size_t>(y) * w * 3;
            WriteRgbRow(row, 0, k * h + y, w);
            if (settings.colorDisplay) {
                ReduceToCube(row, w, index.data(), k);
            } else {
                for (int x = 0; x < w; ++x)
                    index[x] = static_cast<uint8_t>(
                        (30 * row[3 * x + 2] + 59 * row[3 * x + 1] + 11 * row[3 * x]) / 100 / 4);
            }
            WriteIndexRow(index.data(), y, k + 1);
        }
    }
}

// A mesh of 4 rows and 5 columns, bent so that no two lines are alike.
inline void MakeMeshes() {
    int W = settings.workWidth, H = settings.workHeight;
    for (Mesh* m : {&meshSet.mesh1, &meshSet.mesh2}) {
        m->rows = 4;
        m->cols = 5;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 5; ++c) {
                int x = c * W / 4, y = r * H / 3;
                bool inner = r > 0 && r < 3 && c > 0 && c < 4;
                if (inner) {
                    x += (m == &meshSet.mesh1 ? 7 : -11) * (r + c % 2);
                    y += (m == &meshSet.mesh1 ? -5 : 9) * (c - r);
                }
                m->points[r * 5 + c] = MeshPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)};
            }
    }
}

// A fresh emulated PC in the mode of `word` with the samples loaded; the main screen not drawn.
inline void SetUpScreen(const char* word, int colorDisplay = 0) {
    ResetRunState();
    platform::ResetEmulatedPc();
    platform::ConfigureVideoAdapter({0x101, 0x103, 0x105}, 64);
    settings.workWidth = 320;
    settings.workHeight = 200;
    settings.colorDisplay = static_cast<int16_t>(colorDisplay);
    SetVideoMode(word);
    settings.bankGranularity = ReadModeInfo() * 1024;
    AllocateImageStore();
    FillRowStartTable();
    SetPanelScaleForPanels();
    LoadSamples();
    MakeMeshes();
    const std::string fonts = JoinPath(TARVIK_SOURCE_DIR, "fonts/*.FON");
    ASSERT_GT(platform::GfxRegisterFonts(fonts), 0);
    SelectFont(0);
    FillButtonGroups();
    StartMouse();
}

// The emulated screen's colour indexes, row by row.
inline std::vector<uint8_t> ScreenIndexes() {
    const platform::VideoAdapter& v = platform::videoAdapter;
    std::vector<uint8_t> out(static_cast<size_t>(v.width) * v.height);
    for (int y = 0; y < v.height; ++y)
        for (int x = 0; x < v.width; ++x)
            out[static_cast<size_t>(y) * v.width + x] =
                v.planar ? platform::PlanarPixel(x, y) : *platform::FramePixel(x, y);
    return out;
}

}  // namespace screen_test

namespace screen_test {

// "" when both screens are equal, else where they first differ.
inline std::string FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return "sizes differ";
    int w = platform::videoAdapter.width > 0 ? platform::videoAdapter.width : 1;
    for (size_t k = 0; k < a.size(); ++k)
        if (a[k] != b[k])
            return "pixel " + std::to_string(k % w) + "," + std::to_string(k / w) + ": " +
                   std::to_string(a[k]) + " vs " + std::to_string(b[k]);
    return "";
}

}  // namespace screen_test
