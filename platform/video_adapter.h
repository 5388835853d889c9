// The emulated video adapter: video memory, the VGA sequencer's map mask, the DAC, the
// overscan register and the VESA BIOS extension, independent of how a backend shows them.
//
//   Modes: 03h text 80x25; 12h 640x480x16 planar; 13h 320x200x256 linear;
//          VESA 101h 640x480x256, 103h 800x600x256, 105h 1024x768x256, banked.
//   A000h: the 64 KB window. In the VESA modes it is a view into one linear frame buffer at
//          bank x granularity, so a run that goes past the window's end still lands on the
//          pixels that follow in the frame buffer. In mode 12h a write reaches every plane the
//          map mask enables; a read comes from the plane named by the read map.
//   3C4h (W): sequencer index; 3C5h (R/W): sequencer data, index 2 = map mask (bits 0..3).
//   3CEh (W): graphics controller index; 3CFh: data, index 4 = read map select.
//   Settings: TARVIK_VESA_MODES ("101,103,105" by default, empty: no VESA BIOS),
//             TARVIK_BANK_KB (window granularity, default 64).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

constexpr int kModeText = 0x03;
constexpr int kModeVga16 = 0x12;
constexpr int kModeVga256 = 0x13;
constexpr int kModeVesa640 = 0x101;
constexpr int kModeVesa800 = 0x103;
constexpr int kModeVesa1024 = 0x105;

constexpr int32_t kWindowBytes = 65536;
constexpr int kPlaneBytes = 65536;

struct VideoDac {
    uint8_t rgb[256][3] = {};  // 6-bit components
};

struct VideoAdapter {
    bool configured = false;
    std::vector<int> vesaModes;  // the VESA modes the BIOS offers; empty: no VESA BIOS
    int32_t granularityKb = 64;
    int mode = kModeText;
    int width = 0;
    int height = 0;
    bool planar = false;
    int32_t bankOffset = 0;      // window A's start in the frame buffer, in bytes
    std::vector<uint8_t> frame;  // 8-bit modes: the linear frame buffer (plus a window of slack)
    std::vector<uint8_t> planes[4];  // mode 12h: four planes of 80 bytes a line
    uint8_t sequencerIndex = 0;
    uint8_t mapMask = 0x0F;
    uint8_t graphicsIndex = 0;
    uint8_t readMap = 0;
    uint8_t overscan = 0;
    VideoDac dac;
};

// The adapter's record in the emulated PC (platform/emulated_pc.h).
extern VideoAdapter& videoAdapter;

// Sets the emulated adapter's settings (tests); otherwise they come from the environment on first
// use. Also returns the adapter to text mode.
void ConfigureVideoAdapter(const std::vector<int>& vesaModes, int granularityKb);

// Interrupt 10h, AH = 00h (standard modes 03h, 12h, 13h) and AX = 4F02h (VESA modes).
// False when the mode does not exist on this adapter or the host cannot show it.
bool BiosSetVideoMode(int mode);
// AX = 4F00h: fills a 256-byte controller information block; false without a VESA BIOS.
bool VesaControllerInfo(uint8_t* block);
// AX = 4F01h: fills a 256-byte mode information block (granularity at offset 4, window size at
// 6, segment at 8, bytes per line at 16, width and height at 18 and 20); false for an unknown mode.
bool VesaModeInfo(int mode, uint8_t* block);
// AX = 4F05h, BH = 0: window `window` (0 = A) at `position` units of the granularity.
bool VesaSetWindow(int window, int position);
// AX = 1012h: DAC registers first .. first + count - 1 from 6-bit triples red, green, blue.
void BiosSetDacBlock(int first, int count, const uint8_t* rgb);
// AX = 1001h: the overscan (border) colour.
void BiosSetOverscan(uint8_t colour);

// The window at A000h in the 8-bit modes: kWindowBytes bytes, and the frame buffer beyond them.
uint8_t* VideoWindow();
// Mode 12h: writes bytes at A000h:offset through the map mask; reads one byte of the read map.
void PlanarWrite(uint32_t offset, const uint8_t* bytes, uint32_t n);
uint8_t PlanarRead(uint32_t offset);

// Sequencer and graphics controller ports.
void VideoOutPort(uint16_t port, uint8_t value);
uint8_t VideoInPort(uint16_t port);

// Pixel access for the drawing libraries (no bounds check; callers clip).
inline uint8_t* FramePixel(int x, int y) {
    return videoAdapter.frame.data() + static_cast<size_t>(y) * videoAdapter.width + x;
}
uint8_t PlanarPixel(int x, int y);
void SetPlanarPixel(int x, int y, uint8_t colour);

// The width a script's layout positions are converted with: the mode's, 640 in text mode.
int VideoLayoutWidth();
// The screen as 0xRRGGBB pixels through the DAC; false in text mode.
bool CaptureScreen(std::vector<uint32_t>& pixels, int& width, int& height);
// Headless screenshots: the emulated screen as a PNG file.
bool WriteScreenshot(const char* path);

}  // namespace platform
