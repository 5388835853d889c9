// The colour display (/C) of the real program: pure white in a picture of many colours shows as
// white in both panels and in the zoomed view.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "session_support.h"

namespace {

// A 300x300 type-2 TGA (bottom-up rows): hues over the whole picture, more than the 62 table
// colours, with a white square in the middle; `shift` makes the second picture differ.
void WriteManyColourTga(const std::string& path, int shift) {
    const int w = 300, h = 300;
    std::vector<uint8_t> bytes(18, 0);
    bytes[2] = 2;
    bytes[12] = w & 0xFF;
    bytes[13] = w >> 8;
    bytes[14] = h & 0xFF;
    bytes[15] = h >> 8;
    bytes[16] = 24;
    for (int row = h - 1; row >= 0; --row) {
        for (int x = 0; x < w; ++x) {
            bool white = x >= 120 && x < 180 && row >= 120 && row < 180;
            uint8_t blue = static_cast<uint8_t>((x * 5 + shift) % 256);
            uint8_t green = static_cast<uint8_t>((row * 7) % 256);
            uint8_t red = static_cast<uint8_t>((x * row + shift) % 200);
            bytes.push_back(white ? 255 : blue);
            bytes.push_back(white ? 255 : green);
            bytes.push_back(white ? 255 : red);
        }
    }
    WriteTextFile(path, std::string(bytes.begin(), bytes.end()));
}

bool IsWhite(uint32_t rgb) {
    return (rgb & 0xFFFFFF) == 0xFFFFFF;
}

}  // namespace

TEST(ColourDisplayProcess, WhiteStaysWhiteInBothPanelsAndTheZoom) {
    std::string dir = MakeTempDir();
    WriteManyColourTga(dir + "/before.tga", 0);
    WriteManyColourTga(dir + "/after.tga", 90);
    ProcessOptions o;
    o.workDir = dir;
    o.args = {dir + "/before.tga", dir + "/after.tga", "/640", "/C"};
    o.script =
        "move 630 470\n"
        "shot main.png\n"
        "click 20 405\n"  // "Zoom 1"
        "move 630 470\n"
        "shot zoom.png\n"
        "click 20 445\n"  // "UnZoom"
        "click 95 383\n"  // "Quit"
        "key Y\n";
    ProcessResult r = RunTarvik(o);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    Screen main = LoadShot(dir + "/main.png"), zoom = LoadShot(dir + "/zoom.png");
    ASSERT_EQ(main.width, 640);
    ASSERT_EQ(zoom.width, 640);

    struct Probe {
        const char* name;
        const Screen* shot;
        int x, y;
    } probes[] = {
        {"left panel", &main, 160, 160},
        {"right panel", &main, 480, 160},
        {"zoomed left image", &zoom, 320, 220},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(IsWhite(p.shot->At(p.x, p.y)))
            << p.name << ": " << std::hex << p.shot->At(p.x, p.y);
    // The pictures' other colours still show in colour, not as white or grey.
    uint32_t colour = main.At(40, 60);
    EXPECT_FALSE(IsWhite(colour));
    EXPECT_TRUE((colour >> 16 & 0xFF) != (colour & 0xFF) || (colour >> 8 & 0xFF) != (colour & 0xFF))
        << std::hex << colour;
}
