/*
 * Sets 256-colour modes, draws straight into the emulated adapter's frame and passes mouse calls
 * on to the mouse driver. SvgaSetMode has to succeed before the fill and line calls draw; until
 * then they return without effect.
 */
#include "platform/svga_kit.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/emulated_pc.h"
#include "platform/line_walk.h"
#include "platform/mouse_driver.h"
#include "platform/video_adapter.h"

namespace platform {
namespace {

SvgaKitState& Kit() {
    return emulatedPc.svgaKit;
}

// Width 0 means that the kit has set no mode yet. The adapter's present state is tested too,
// because its mode can change without the kit, and the drawing calls write one byte per pixel at
// the adapter's current size.
bool KitReady() {
    return Kit().width != 0 && !videoAdapter.planar && videoAdapter.mode != kModeText &&
           videoAdapter.width == Kit().width;
}

}  // namespace

int SvgaWhichVga() {
    uint8_t block[256];
    Kit().card = VesaControllerInfo(block) ? 1 : 0;
    return Kit().card;
}

bool SvgaSetMode(int width) {
    int mode = width == 1024  ? kModeVesa1024
               : width == 800 ? kModeVesa800
               : width == 640 ? kModeVesa640
                              : 0;
    if (mode == 0) return false;
    if (videoAdapter.mode != mode && !BiosSetVideoMode(mode)) return false;
    // Taken from the adapter, whether its mode was just set or adopted, so that KitReady compares
    // like with like.
    Kit().width = videoAdapter.width;
    Kit().height = videoAdapter.height;
    return true;
}

void SvgaFillScreen(int colour) {
    if (!KitReady()) return;
    std::memset(videoAdapter.frame.data(), colour & 0xFF,
                static_cast<size_t>(videoAdapter.width) * videoAdapter.height);
}

void SvgaDrawLine(KitDrawMode mode, int colour, int x1, int y1, int x2, int y2) {
    if (!KitReady()) return;
    const int w = videoAdapter.width, h = videoAdapter.height;
    const uint8_t c = static_cast<uint8_t>(colour);
    // Clipping is done pixel by pixel, so a line that leaves the screen keeps its path on the
    // visible part. In XOR mode drawing the same line twice restores the picture: 0Fh with colour
    // 05h becomes 0Ah, then 0Fh again.
    WalkLine(x1, y1, x2, y2, [&](int x, int y) {
        if (x < 0 || x >= w || y < 0 || y >= h) return;
        uint8_t* p = FramePixel(x, y);
        *p = mode == KitDrawMode::Xor ? static_cast<uint8_t>(*p ^ c) : c;
    });
}

bool SvgaMouseDetect() {
    return MouseDriverPresent();
}

void SvgaMouseEnter() {
    Kit().mouseEntered = true;
}

void SvgaMouseRange(int x1, int y1, int x2, int y2) {
    (void)x1;
    (void)y1;
    MouseSetRange(x2, y2);
}

void SvgaMouseStatus(int& x, int& y, int& buttons) {
    MouseStatus s = MouseGetStatus();
    x = s.x;
    y = s.y;
    buttons = s.buttons;
}

}  // namespace platform
