// The emulated adapter's modes, BIOS calls and ports (register reference in video_adapter.h).
#include "platform/video_adapter.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>

#include "platform/backend.h"
#include "platform/environment.h"
#include "platform/event_log.h"
#include "platform/mouse_driver.h"
#include "platform/png_file.h"
#include "platform/terminal.h"
#include "platform/text_screen.h"

namespace platform {

namespace {

struct ModeShape {
    int mode;
    int width;
    int height;
    bool planar;
    bool vesa;
};

// Text mode has no entry, so BiosSetVideoMode must handle it before it looks up a shape.
constexpr ModeShape kModes[] = {
    {kModeVga16, 640, 480, true, false},     {kModeVga256, 320, 200, false, false},
    {kModeVesa640, 640, 480, false, true},   {kModeVesa800, 800, 600, false, true},
    {kModeVesa1024, 1024, 768, false, true},
};

const ModeShape* FindShape(int mode) {
    for (const ModeShape& m : kModes)
        if (m.mode == mode) return &m;
    return nullptr;
}

// Reads comma-separated hexadecimal numbers, ignoring spaces. Items that are not VESA modes in
// kModes are dropped: "101,12" yields only 101h, because 12h is known but not VESA.
std::vector<int> ParseModeList(const std::string& text) {
    std::vector<int> modes;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        item.erase(std::remove(item.begin(), item.end(), ' '), item.end());
        if (item.empty()) continue;
        int mode = static_cast<int>(std::strtol(item.c_str(), nullptr, 16));
        const ModeShape* shape = FindShape(mode);
        if (shape != nullptr && shape->vesa) modes.push_back(mode);
    }
    return modes;
}

void EnsureConfigured() {
    if (videoAdapter.configured) return;
    videoAdapter.configured = true;
    videoAdapter.vesaModes = ParseModeList(EnvText("TARVIK_VESA_MODES", "101,103,105"));
    long kb = EnvInteger("TARVIK_BANK_KB", 64);
    // A granularity must divide the 64 KB window; anything else is taken as the usual 64.
    if (kb <= 0 || kb > 64 || 64 % kb != 0) kb = 64;
    videoAdapter.granularityKb = static_cast<int32_t>(kb);
}

// The power-on palette of a VGA: the 16 EGA colours, then a grey ramp.
void LoadDefaultDac() {
    static const uint8_t ega[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                       {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                       {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                       {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    // From entry 16 on, the ramp spreads 240 entries over 0 to 63: entry 16 gives 0, entry 135
    // gives 119 * 63 / 239 = 31 and entry 255 gives 63.
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c)
            videoAdapter.dac.rgb[i][c] =
                i < 16 ? ega[i][c] : static_cast<uint8_t>(((i - 16) * 63) / 239);
}

// Stores the low byte first, whatever the host's byte order: 0102h becomes 02h, 01h. Bits above
// the sixteenth are dropped.
void PutWord(uint8_t* block, int offset, uint32_t value) {
    block[offset] = static_cast<uint8_t>(value & 0xFF);
    block[offset + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

}  // namespace

void ConfigureVideoAdapter(const std::vector<int>& vesaModes, int granularityKb) {
    // This must come first: the mode set may load the settings from the environment, and the lines
    // below then replace them. In the reverse order the environment could win.
    BiosSetVideoMode(kModeText);
    videoAdapter.configured = true;
    videoAdapter.vesaModes.clear();
    for (int m : vesaModes) {
        const ModeShape* shape = FindShape(m);
        if (shape != nullptr && shape->vesa) videoAdapter.vesaModes.push_back(m);
    }
    videoAdapter.granularityKb =
        granularityKb > 0 && granularityKb <= 64 && 64 % granularityKb == 0 ? granularityKb : 64;
}

// Changes mode in two stages: first the checks that can refuse, then the new state. A graphics
// mode has either planes or a linear frame, never both, and starts with zeroed memory, the default
// palette and the window at the start of the frame. The port index registers keep their values
// across a mode set.
bool BiosSetVideoMode(int mode) {
    EnsureConfigured();
    VideoAdapter& v = videoAdapter;
    if (mode == kModeText) {
        if (v.mode != kModeText) LogEvent("text mode");
        v.mode = kModeText;
        v.width = 0;
        v.height = 0;
        v.planar = false;
        v.frame.clear();
        v.frame.shrink_to_fit();
        for (auto& p : v.planes) p.clear();
        textScreen.Clear();  // a mode set clears the screen it sets
        CurrentBackend().ShowText();
        SetInTextMode(true);
        MouseModeSet(mode, 0, 0);
        return true;
    }
    const ModeShape* shape = FindShape(mode);
    if (shape == nullptr) return false;
    if (shape->vesa && std::find(v.vesaModes.begin(), v.vesaModes.end(), mode) == v.vesaModes.end())
        return false;
    // The host is asked before any mode field changes, so a refusal leaves the previous mode and
    // its picture memory in place.
    if (!CurrentBackend().ShowGraphics(shape->width, shape->height)) return false;
    v.mode = mode;
    v.width = shape->width;
    v.height = shape->height;
    v.planar = shape->planar;
    v.bankOffset = 0;
    v.mapMask = 0x0F;
    v.readMap = 0;
    v.overscan = 0;
    if (v.planar) {
        v.frame.clear();
        for (auto& p : v.planes) p.assign(kPlaneBytes, 0);
    } else {
        for (auto& p : v.planes) p.clear();
        // The extra 64 KB keeps a full window valid at every bank VesaSetWindow accepts. In
        // 640x480 (307200 bytes) a window at 262144 ends at 327680, which is 20480 bytes past the
        // last pixel.
        v.frame.assign(static_cast<size_t>(v.width) * v.height + kWindowBytes, 0);
    }
    LoadDefaultDac();
    SetInTextMode(false);
    MouseModeSet(mode, v.width, v.height);
    LogEvent("video mode %Xh %dx%d", mode, v.width, v.height);
    return true;
}

bool VesaControllerInfo(uint8_t* block) {
    EnsureConfigured();
    if (videoAdapter.vesaModes.empty()) return false;
    // Fields not set below read as zero. The caller must supply all 256 bytes.
    std::memset(block, 0, 256);
    std::memcpy(block, "VESA", 4);
    PutWord(block, 4, 0x0102);                                              // version 1.2
    PutWord(block, 18, static_cast<uint32_t>(1024 * 1024 / kWindowBytes));  // 64 KB blocks
    return true;
}

bool VesaModeInfo(int mode, uint8_t* block) {
    EnsureConfigured();
    const VideoAdapter& v = videoAdapter;
    if (std::find(v.vesaModes.begin(), v.vesaModes.end(), mode) == v.vesaModes.end()) return false;
    // The lookup succeeds because the code that fills vesaModes admits only modes found in kModes.
    const ModeShape* shape = FindShape(mode);
    std::memset(block, 0, 256);
    PutWord(block, 0, 0x009B);  // supported, colour, graphics
    block[2] = 0x07;            // window A readable and writable
    PutWord(block, 4, static_cast<uint32_t>(v.granularityKb));
    PutWord(block, 6, 64);  // window size in KB
    PutWord(block, 8, 0xA000);
    // At 8 bits per pixel a line takes as many bytes as it has pixels, so the width is written
    // twice: as bytes per line and as the width itself.
    PutWord(block, 16, static_cast<uint32_t>(shape->width));
    PutWord(block, 18, static_cast<uint32_t>(shape->width));
    PutWord(block, 20, static_cast<uint32_t>(shape->height));
    block[25] = 8;  // bits per pixel
    block[27] = 4;  // packed pixel
    return true;
}

bool VesaSetWindow(int window, int position) {
    VideoAdapter& v = videoAdapter;
    if (window != 0 || v.planar || v.mode == kModeText || position < 0) return false;
    int32_t offset = position * v.granularityKb * 1024;
    // Only the start of the window has to lie on the screen. In 640x480 with 64 KB granularity,
    // position 4 (262144) is accepted and position 5 (327680) is refused.
    if (offset >= v.width * v.height) return false;
    v.bankOffset = offset;
    return true;
}

void BiosSetDacBlock(int first, int count, const uint8_t* rgb) {
    // Entries past 255 are dropped, not wrapped to the start. The mask keeps components within 0
    // to 63, the range CaptureScreen's widening expects.
    for (int i = 0; i < count && first + i < 256; ++i)
        for (int c = 0; c < 3; ++c)
            videoAdapter.dac.rgb[first + i][c] = static_cast<uint8_t>(rgb[3 * i + c] & 0x3F);
}

void BiosSetOverscan(uint8_t colour) {
    videoAdapter.overscan = colour;
}

// The pointer holds only until the next mode set, which can reallocate the frame, and it does not
// follow a later VesaSetWindow. Fetch it again after either.
uint8_t* VideoWindow() {
    return videoAdapter.frame.data() + videoAdapter.bankOffset;
}

void PlanarWrite(uint32_t offset, const uint8_t* bytes, uint32_t n) {
    VideoAdapter& v = videoAdapter;
    if (!v.planar) return;
    for (int p = 0; p < 4; ++p) {
        // Each enabled plane receives the same bytes: a map mask of 5 writes planes 0 and 2 and
        // leaves 1 and 3 as they were. A run that crosses the end of the plane is cut there.
        if ((v.mapMask & (1 << p)) == 0) continue;
        for (uint32_t i = 0; i < n && offset + i < static_cast<uint32_t>(kPlaneBytes); ++i)
            v.planes[p][offset + i] = bytes[i];
    }
}

// Answers FFh outside mode 12h and for offsets past the plane.
uint8_t PlanarRead(uint32_t offset) {
    const VideoAdapter& v = videoAdapter;
    if (!v.planar || offset >= static_cast<uint32_t>(kPlaneBytes)) return 0xFF;
    return v.planes[v.readMap & 3][offset];
}

// Register access takes two steps: the index port selects, then the data port writes. Sending 2 to
// 3C4h and then 4 to 3C5h limits PlanarWrite to plane 2. Data for any other index is discarded.
void VideoOutPort(uint16_t port, uint8_t value) {
    VideoAdapter& v = videoAdapter;
    switch (port) {
        case 0x3C4:
            v.sequencerIndex = value;
            break;
        case 0x3C5:
            if (v.sequencerIndex == 2) v.mapMask = static_cast<uint8_t>(value & 0x0F);
            break;
        case 0x3CE:
            v.graphicsIndex = value;
            break;
        case 0x3CF:
            if (v.graphicsIndex == 4) v.readMap = static_cast<uint8_t>(value & 3);
            break;
        default:
            break;
    }
}

uint8_t VideoInPort(uint16_t port) {
    const VideoAdapter& v = videoAdapter;
    if (port == 0x3C4) return v.sequencerIndex;
    // An index that is not modelled reads as 0, while an unknown port reads as FFh.
    if (port == 0x3C5) return v.sequencerIndex == 2 ? v.mapMask : 0;
    if (port == 0x3CE) return v.graphicsIndex;
    if (port == 0x3CF) return v.graphicsIndex == 4 ? v.readMap : 0;
    return 0xFF;
}

uint8_t PlanarPixel(int x, int y) {
    const VideoAdapter& v = videoAdapter;
    // Eight pixels share a byte, the leftmost in the top bit. Pixel (10, 2) is at offset 2 * 80 +
    // 1 = 161, bit 5, and plane p supplies bit p of the colour.
    size_t offset = static_cast<size_t>(y) * 80 + static_cast<size_t>(x >> 3);
    int bit = 7 - (x & 7);
    uint8_t c = 0;
    for (int p = 0; p < 4; ++p)
        c = static_cast<uint8_t>(c | (((v.planes[p][offset] >> bit) & 1) << p));
    return c;
}

// Writes all four planes whatever the map mask says, clearing bits as well as setting them, so the
// old colour does not show through.
void SetPlanarPixel(int x, int y, uint8_t colour) {
    VideoAdapter& v = videoAdapter;
    size_t offset = static_cast<size_t>(y) * 80 + static_cast<size_t>(x >> 3);
    uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
    for (int p = 0; p < 4; ++p) {
        if (colour & (1 << p))
            v.planes[p][offset] = static_cast<uint8_t>(v.planes[p][offset] | mask);
        else
            v.planes[p][offset] = static_cast<uint8_t>(v.planes[p][offset] & ~mask);
    }
}

int VideoLayoutWidth() {
    return videoAdapter.mode == kModeText ? 640 : videoAdapter.width;
}

bool CaptureScreen(std::vector<uint32_t>& pixels, int& width, int& height) {
    const VideoAdapter& v = videoAdapter;
    if (v.mode == kModeText) return false;
    width = v.width;
    height = v.height;
    // Colours are resolved at capture time, so a palette change alters the whole picture without
    // touching video memory.
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i) {
        // 6-bit DAC values widen to 8 bits as the DAC's converter does: 63 is full brightness.
        auto widen = [](uint8_t c) { return static_cast<uint32_t>((c << 2) | (c >> 4)); };
        colours[i] =
            widen(v.dac.rgb[i][0]) << 16 | widen(v.dac.rgb[i][1]) << 8 | widen(v.dac.rgb[i][2]);
    }
    pixels.resize(static_cast<size_t>(width) * height);
    if (v.planar) {
        // The attribute controller maps the 16 colours to the first 16 DAC registers.
        for (int y = 0; y < height; ++y) {
            // One byte from each plane holds eight pixels, so the planes are read once per group,
            // not once per pixel as PlanarPixel would.
            for (int bx = 0; bx < 80; ++bx) {
                size_t offset = static_cast<size_t>(y) * 80 + bx;
                uint8_t b0 = v.planes[0][offset], b1 = v.planes[1][offset];
                uint8_t b2 = v.planes[2][offset], b3 = v.planes[3][offset];
                uint32_t* out = pixels.data() + static_cast<size_t>(y) * width + bx * 8;
                for (int i = 0; i < 8; ++i) {
                    int bit = 7 - i;
                    int c = ((b0 >> bit) & 1) | (((b1 >> bit) & 1) << 1) |
                            (((b2 >> bit) & 1) << 2) | (((b3 >> bit) & 1) << 3);
                    out[i] = colours[c];
                }
            }
        }
        return true;
    }
    const uint8_t* src = v.frame.data();
    // The loop is bounded by the pixel count, not the frame's size, because the frame also holds
    // the window of slack.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = colours[src[i]];
    // The mouse driver's own cursor is seen over the screen, not stored in video memory, so
    // what the program draws or reads under it stays its own.
    int cx = 0, cy = 0;
    if (MouseCursorPixel(cx, cy)) {
        const CursorShape& shape = MouseCursorShape();
        // The bounds cut the 16x16 shape at the right and bottom edges of the screen.
        for (int r = 0; r < 16 && cy + r < height; ++r) {
            for (int c = 0; c < 16 && cx + c < width; ++c) {
                const uint16_t bit = static_cast<uint16_t>(0x8000 >> c);
                const size_t k = static_cast<size_t>(cy + r) * width + (cx + c);
                uint8_t index = src[k];
                // The masks act on the colour index, not on RGB. A clear screen bit turns the
                // pixel to index 0, and a set cursor bit then flips the low four bits: clear and
                // set give 15, while set and set turn index 7 into 8.
                if ((shape.screenMask[r] & bit) == 0) index = 0;
                if ((shape.cursorMask[r] & bit) != 0) index = static_cast<uint8_t>(index ^ 0x0F);
                pixels[k] = colours[index];
            }
        }
    }
    return true;
}

bool WriteScreenshot(const char* path) {
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    // In text mode there is nothing to capture, so the call fails before WritePng is reached.
    if (!CaptureScreen(pixels, width, height)) return false;
    return WritePng(path, pixels.data(), width, height);
}

}  // namespace platform
