/*
 * Drives the emulated video adapter through its BIOS, VESA and port calls, then checks what lands
 * in the frame buffer, the bit planes, the DAC and the captured picture. The adapter is one global
 * object, so the tests install a headless backend and settle the list of VESA modes and the bank
 * size before they set a mode. Pixels then go in through the bank window, the planar calls or
 * direct frame pointers, and come back raw or as colours looked up in the DAC.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/png_file.h"
#include "platform/screen_hooks.h"
#include "platform/video_adapter.h"
#include "process_runner.h"

using namespace platform;

namespace {

// Passing true gives a backend on which graphics modes can be set; NoWindowMeansNoGraphicsMode
// passes false and sees them refused. No mode is set here, so the caller picks one before drawing.
// kb is the bank granularity in kilobytes.
void FreshAdapter(const std::vector<int>& modes, int kb) {
    SetBackend(CreateHeadlessBackend(true));
    ConfigureVideoAdapter(modes, kb);
}

}  // namespace

// An empty list stands for an adapter without a VESA BIOS: the controller query fails, while modes
// 12h and 13h still work.
TEST(VideoAdapter, ModesOfferedFollowTheVesaList) {
    struct Case {
        const char* name;
        std::vector<int> vesa;
        int mode;
        bool expected;
    } cases[] = {
        {"all, 105h", {0x101, 0x103, 0x105}, kModeVesa1024, true},
        {"no 105h", {0x101, 0x103}, kModeVesa1024, false},
        {"no 105h, 103h", {0x101, 0x103}, kModeVesa800, true},
        {"none, 101h", {}, kModeVesa640, false},
        {"none, 12h", {}, kModeVga16, true},
        {"none, 13h", {}, kModeVga256, true},
        {"unknown mode", {0x101}, 0x107, false},
    };
    for (const Case& c : cases) {
        FreshAdapter(c.vesa, 64);
        EXPECT_EQ(BiosSetVideoMode(c.mode), c.expected) << c.name;
        // Zeroed for each case, so the signature can only have come from the call.
        uint8_t block[256] = {};
        EXPECT_EQ(VesaControllerInfo(block), !c.vesa.empty()) << c.name;
        if (!c.vesa.empty()) {
            EXPECT_EQ(std::memcmp(block, "VESA", 4), 0) << c.name;
        }
    }
}

// The three VESA modes are configured, so a refusal here comes from the backend and not from the
// mode list.
TEST(VideoAdapter, NoWindowMeansNoGraphicsMode) {
    SetBackend(CreateHeadlessBackend(false));
    ConfigureVideoAdapter({0x101, 0x103, 0x105}, 64);
    for (int mode : {kModeVesa640, kModeVesa800, kModeVesa1024, kModeVga16, kModeVga256})
        EXPECT_FALSE(BiosSetVideoMode(mode)) << std::hex << mode;
    EXPECT_EQ(videoAdapter.mode, kModeText);
}

TEST(VideoAdapter, ModeInfoReportsGranularityAndShape) {
    for (int kb : {4, 16, 64}) {
        FreshAdapter({0x101, 0x103, 0x105}, kb);
        uint8_t block[256] = {};
        ASSERT_TRUE(VesaModeInfo(kModeVesa800, block));
        // The block's words are stored low byte first: a width of 800 is 0x320, so byte 18 holds
        // 0x20 and byte 19 holds 0x03.
        EXPECT_EQ(block[4] | block[5] << 8, kb);
        EXPECT_EQ(block[8] | block[9] << 8, 0xA000);
        EXPECT_EQ(block[18] | block[19] << 8, 800);
        EXPECT_EQ(block[20] | block[21] << 8, 600);
    }
}

// A run written through the window at every bank lands at bank x granularity + offset of the
// linear frame buffer, also where it runs past the window's end.
TEST(VideoAdapter, BankedWindowIsAViewIntoTheFrameBuffer) {
    for (int kb : {4, 64}) {
        FreshAdapter({0x101, 0x103, 0x105}, kb);
        ASSERT_TRUE(BiosSetVideoMode(kModeVesa800));
        const int32_t gran = kb * 1024;
        const int32_t total = 800 * 600;
        // The starts cover the first byte, a run that leaves its bank after three bytes, a bank in
        // the middle, and a run that ends just short of the frame's last byte.
        for (int32_t start : {0, 799, gran - 3, 5 * gran + 17, total - 801}) {
            int bank = start / gran;
            ASSERT_TRUE(VesaSetWindow(0, bank));
            uint8_t* w = VideoWindow();
            // With 4 KB banks the start 20497 is bank 5, offset 17. The last start, 479199, is
            // bank 116, offset 4063, so its run leaves the bank after 33 bytes.
            int32_t off = start - bank * gran;
            // 800 bytes from near the window's end: the tail must cross into the next bank's bytes.
            for (int i = 0; i < 800; ++i) w[off + i] = static_cast<uint8_t>((start + i) * 7 + 3);
            for (int i = 0; i < 800; ++i)
                ASSERT_EQ(videoAdapter.frame[start + i], static_cast<uint8_t>((start + i) * 7 + 3))
                    << "kb " << kb << " start " << start << " i " << i;
        }
        // The frame's 480000 bytes end in bank 117 at 4 KB and bank 7 at 64 KB; two banks further
        // on must be refused.
        EXPECT_FALSE(VesaSetWindow(0, total / gran + 2)) << kb;
    }
}

TEST(VideoAdapter, MapMaskChoosesThePlanesAWriteReaches) {
    FreshAdapter({}, 64);
    ASSERT_TRUE(BiosSetVideoMode(kModeVga16));
    const uint8_t bytes[3] = {0x81, 0x42, 0xF0};
    for (int mask = 0; mask < 16; ++mask) {
        // Port 3C4h selects the sequencer register and 3C5h carries its value, so the index has to
        // go first. Register 2 is the map mask, with one bit for each plane.
        VideoOutPort(0x3C4, 2);
        VideoOutPort(0x3C5, static_cast<uint8_t>(mask));
        EXPECT_EQ(VideoInPort(0x3C5), mask);
        // A row is 640 / 8 = 80 bytes, and each mask writes to its own row, so planes it leaves
        // out still hold the zeros of a fresh screen. Mask 5 starts at byte 403.
        uint32_t offset = 80u * static_cast<uint32_t>(mask) + 3;
        PlanarWrite(offset, bytes, 3);
        for (int p = 0; p < 4; ++p) {
            // Graphics controller register 4 picks the one plane a read returns. After mask 5,
            // planes 0 and 2 give the bytes back and planes 1 and 3 give 0.
            VideoOutPort(0x3CE, 4);
            VideoOutPort(0x3CF, static_cast<uint8_t>(p));
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(PlanarRead(offset + i), (mask >> p) & 1 ? bytes[i] : 0)
                    << "mask " << mask << " plane " << p << " byte " << i;
        }
    }
    // Pixels are the four plane bits, leftmost pixel in bit 7: row 15 (mask 15) holds 0x81 at
    // byte 3 in all planes, so pixels 24 and 31 are colour 15 and 25 is 0.
    EXPECT_EQ(PlanarPixel(24, 15), 15);
    EXPECT_EQ(PlanarPixel(31, 15), 15);
    EXPECT_EQ(PlanarPixel(25, 15), 0);
    // Row 5 (mask 5: planes 0 and 2) byte 4 = 0x42: pixel 33 is colour 5.
    EXPECT_EQ(PlanarPixel(33, 5), 5);
    // Row 470 is clear of the sixteen rows written above. Pixels 1 and 2 share a byte, so setting
    // one must leave the other's bit alone.
    SetPlanarPixel(2, 470, 9);
    EXPECT_EQ(PlanarPixel(2, 470), 9);
    EXPECT_EQ(PlanarPixel(1, 470), 0);
}

TEST(VideoAdapter, CaptureGoesThroughTheDac) {
    FreshAdapter({0x101}, 64);
    ASSERT_TRUE(BiosSetVideoMode(kModeVesa640));
    const uint8_t rgb[6] = {63, 0, 1, 2, 32, 63};
    BiosSetDacBlock(200, 2, rgb);
    *FramePixel(5, 7) = 200;
    *FramePixel(639, 479) = 201;
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(HookedCapture(pixels, w, h));
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    // Six-bit DAC levels widen to eight bits as v << 2 | v >> 4: 63 becomes 255, 1 becomes 4 and
    // 32 becomes 130, so both ends of the range are reached.
    EXPECT_EQ(pixels[7 * 640 + 5], 0xFF0004u);
    EXPECT_EQ(pixels[479 * 640 + 639], 0x0882FFu);
    EXPECT_EQ(HookedScreenWidth(), 640);

    // Mode 12h: the 16 colours are the first 16 DAC registers.
    ASSERT_TRUE(BiosSetVideoMode(kModeVga16));
    const uint8_t c9[3] = {10, 20, 30};
    BiosSetDacBlock(9, 1, c9);
    SetPlanarPixel(100, 50, 9);
    ASSERT_TRUE(HookedCapture(pixels, w, h));
    EXPECT_EQ(pixels[50 * 640 + 100], (uint32_t)(40u << 16 | 81u << 8 | 121u));
    EXPECT_EQ(pixels[50 * 640 + 101], 0u);
}

// The screenshot is a PNG that an independent decoder reads with the same pixels.
TEST(VideoAdapter, ScreenshotOpensInPillow) {
    FreshAdapter({}, 64);
    ASSERT_TRUE(BiosSetVideoMode(kModeVga256));
    uint8_t ramp[256 * 3];
    // The three channels follow different curves, so swapped channels would show: entry 100 is red
    // 36, green 25, blue 27.
    for (int i = 0; i < 256; ++i) {
        ramp[3 * i] = static_cast<uint8_t>(i & 63);
        ramp[3 * i + 1] = static_cast<uint8_t>((i >> 2) & 63);
        ramp[3 * i + 2] = static_cast<uint8_t>(63 - (i & 63));
    }
    BiosSetDacBlock(0, 256, ramp);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) *FramePixel(x, y) = static_cast<uint8_t>(x * 3 + y * 5);
    std::string path = ScratchPath("adapter_shot.png");
    ASSERT_TRUE(WriteScreenshot(path.c_str()));
    std::string cmd =
        "/usr/bin/python3 -c \"import sys; from PIL import Image; "
        "im=Image.open(sys.argv[1]).convert('RGB'); "
        "w,h=im.size; p=im.load(); print(w,h,*p[0,0],*p[319,0],*p[7,199],*p[319,199])\" " +
        path;
    // popen succeeds once the shell starts. If Python or Pillow is absent, the error goes to
    // standard error and it is fgets that finds no line.
    FILE* f = popen(cmd.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char line[256] = {};
    ASSERT_NE(fgets(line, sizeof line, f), nullptr);
    pclose(f);
    auto widen = [](int c) { return (c << 2) | (c >> 4); };
    // Works from the drawing formula instead of reading the frame: pixel (319,199) is 1952, which
    // wraps to DAC entry 160.
    auto rgbOf = [&](int x, int y) {
        int i = (x * 3 + y * 5) & 255;
        return std::to_string(widen(i & 63)) + " " + std::to_string(widen((i >> 2) & 63)) + " " +
               std::to_string(widen(63 - (i & 63)));
    };
    std::string expected = "320 200 " + rgbOf(0, 0) + " " + rgbOf(319, 0) + " " + rgbOf(7, 199) +
                           " " + rgbOf(319, 199) + "\n";
    EXPECT_EQ(std::string(line), expected);
}

// The adapter's settings from the environment, read when it is first used.
TEST(VideoAdapter, SettingsFromTheEnvironment) {
    struct Case {
        const char* name;
        const char* modes;  // nullptr: unset
        const char* bankKb;
        std::vector<int> expectedModes;
        int expectedKb;
    } cases[] = {
        {"defaults", nullptr, nullptr, {0x101, 0x103, 0x105}, 64},
        {"two modes, 16 KB", "103, 105", "16", {0x103, 0x105}, 16},
        {"empty: no VESA BIOS", "", "4", {}, 4},
        {"unknown modes dropped", "101,107,12", "48", {0x101}, 64},
    };
    for (const Case& c : cases) {
        // Both variables are set or removed in every case, so nothing carries over from the case
        // before.
        if (c.modes)
            setenv("TARVIK_VESA_MODES", c.modes, 1);
        else
            unsetenv("TARVIK_VESA_MODES");
        if (c.bankKb)
            setenv("TARVIK_BANK_KB", c.bankKb, 1);
        else
            unsetenv("TARVIK_BANK_KB");
        SetBackend(CreateHeadlessBackend(true));
        BiosSetVideoMode(kModeText);
        // Clearing the flag makes the next use read the environment again. It follows the mode
        // change, so that VesaControllerInfo is that next use, and the fields are compared after
        // it.
        videoAdapter.configured = false;
        uint8_t block[256] = {};
        EXPECT_EQ(VesaControllerInfo(block), !c.expectedModes.empty()) << c.name;
        EXPECT_EQ(videoAdapter.vesaModes, c.expectedModes) << c.name;
        EXPECT_EQ(videoAdapter.granularityKb, c.expectedKb) << c.name;
    }
    // The environment belongs to the whole process, so later tests must not inherit the last case.
    unsetenv("TARVIK_VESA_MODES");
    unsetenv("TARVIK_BANK_KB");
}
