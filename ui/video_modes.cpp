/*
 * Switches the display into one of four modes, converts between layout units and pixels, and
 * copies pixel runs to and from the frame buffer. SetVideoMode comes first: through Adopt it
 * stores the width and colour count that the conversions, the mode query and the run copies read
 * from settings. A run is clipped to the frame buffer, its bank is selected, and the bytes are
 * then copied through the video window.
 */
#include "ui/video_modes.h"

#include <cstring>

#include "base/exit_codes.h"
#include "base/program_end.h"
#include "base/settings.h"
#include "platform/graphics_library.h"
#include "platform/svga_kit.h"
#include "platform/terminal.h"
#include "platform/video_adapter.h"

namespace {

struct ModeRow {
    const char* word;
    VideoMode videoMode;
    int libraryMode;
    int16_t width;
    int16_t colours;
    const char* failure;
};

// The order matters: for an unknown word SetVideoMode tries the rows from the top and keeps the
// first that works, so larger modes come first and the 16-colour one last.
constexpr ModeRow kModeRows[] = {
    {"/1024", VideoMode::Mode1024x768x256, platform::kModeVesa1024, 1024, 256,
     "Cannot switch into 1024x768x256c mode!\n"},
    {"/800", VideoMode::Mode800x600x256, platform::kModeVesa800, 800, 256,
     "Cannot switch into 800x600x256c mode!\n"},
    {"/640", VideoMode::Mode640x480x256, platform::kModeVesa640, 640, 256,
     "Cannot switch into 640x480x256c mode!\n"},
    {"/640-16", VideoMode::Mode640x480x16, platform::kModeVga16, 640, 16,
     "Cannot switch into 640x480x16c mode!\n"},
};

// Call only once the library has set the row's mode. The settings written here must agree with the
// real screen, because offsets and clipping are worked out from them.
void Adopt(const ModeRow& row, bool layoutWindow) {
    settings.videoMode = row.videoMode;
    settings.screenWidth = row.width;
    settings.colorCount = row.colours;
    settings.mode256 = row.colours == 256 ? 1 : 0;
    if (layoutWindow) SetLayoutWindow();
    if (row.colours == 256) {
        platform::SvgaWhichVga();
        platform::SvgaSetMode(row.width);
    }
}

// Without a display the host says so, instead of blaming an adapter the machine does not lack.
[[noreturn]] void NoMode(const char* spoken) {
    const std::string cause = platform::GfxNoScreenCause();
    platform::TextPrint(cause.empty() ? spoken : cause.c_str());
    EndProgram(kExitVideoMode);
}

}  // namespace

// The word must match a row exactly. A named mode that cannot be set ends the program through
// NoMode and does not fall back to another; only a word matching no row reaches the second loop.
void SetVideoMode(const std::string& word) {
    for (const ModeRow& row : kModeRows) {
        if (word != row.word) continue;
        if (!platform::GfxSetVideoMode(row.libraryMode)) NoMode(row.failure);
        // At 640x480 the main-screen drawing sets the layout window itself.
        Adopt(row, row.libraryMode != platform::kModeVesa640);
        return;
    }
    for (const ModeRow& row : kModeRows) {
        if (!platform::GfxSetVideoMode(row.libraryMode)) continue;
        Adopt(row, true);
        return;
    }
    NoMode("You must have a VGA/SVGA card installed to run TARVIK\n");
}

int ProbeVesa() {
    // Zeroed first, so a call that leaves the block untouched does not pass for a VESA signature.
    uint8_t block[256] = {};
    platform::VesaControllerInfo(block);
    return std::memcmp(block, "VESA", 4) == 0 ? 1 : 0;
}

int ReadModeInfo() {
    // Any other width asks about the 640x480 256-colour mode, even when the 16-colour mode is on.
    int mode = settings.screenWidth == 1024  ? platform::kModeVesa1024
               : settings.screenWidth == 800 ? platform::kModeVesa800
                                             : platform::kModeVesa640;
    uint8_t block[256] = {};
    platform::VesaModeInfo(mode, block);
    // Bytes 4 and 5 of the VESA mode information hold the granularity, low byte first: 64 and 0
    // give 64 KB. A block left unfilled gives 0.
    return block[4] | block[5] << 8;
}

void SelectBank(int n) {
    platform::VesaSetWindow(0, n);
}

// Callers divide by the result, so a granularity reported as 0 is replaced by the window size.
int32_t BankBytes() {
    if (settings.bankGranularity > 0) return settings.bankGranularity;
    int kb = ReadModeInfo();
    return kb > 0 ? kb * 1024 : platform::kWindowBytes;
}

namespace {

// The part of a run that lies on the screen: a popup's widened area at the screen's edge
// would otherwise reach before or past the frame buffer. Returns false when nothing is left.
bool ClipRun(int x, int y, int& n, int32_t& offset, int& skip) {
    // In text mode there is no frame buffer to copy from or to.
    if (platform::InTextMode()) return false;
    // The height is taken as three quarters of the width, which holds for all the modes: 640 gives
    // 480, 800 gives 600 and 1024 gives 768.
    const int32_t total =
        static_cast<int32_t>(settings.screenWidth) * (settings.screenWidth * 3 / 4);
    offset = static_cast<int32_t>(settings.screenWidth) * y + x;
    skip = 0;
    // skip counts the leading pixels that fall before the frame buffer, and so where the caller's
    // buffer starts to be used. At y = 0, x = -5 and n = 20, skip is 5, offset 0, end 15 and n
    // becomes 15.
    if (offset < 0) {
        skip = static_cast<int>(-offset);
        offset = 0;
    }
    int32_t end = static_cast<int32_t>(settings.screenWidth) * y + x + n;
    if (end > total) end = total;
    // Zero or negative when the run lies wholly outside, which the return value reports.
    n = static_cast<int>(end - offset);
    return n > 0;
}

}  // namespace

void ReadScreenRun(int x, int y, int n, uint8_t* buffer) {
    if (settings.mode256 == 0 || n <= 0) return;
    int32_t offset = 0;
    int skip = 0;
    // Done with the full n, before ClipRun shortens it, so pixels off the screen read as 0 and the
    // caller never sees old buffer contents.
    std::memset(buffer, 0, static_cast<size_t>(n));
    if (!ClipRun(x, y, n, offset, skip)) return;
    int32_t gran = BankBytes();
    // With a granularity of 65536, offset 100000 lies in bank 1, at 34464 within the window.
    int32_t bank = offset / gran;
    SelectBank(bank);
    std::memcpy(buffer + skip, platform::VideoWindow() + (offset - bank * gran),
                static_cast<size_t>(n));
}

// Mirrors ReadScreenRun: the buffer still describes the whole run, and the pixels that were
// clipped away are passed over, not shifted.
void WriteScreenRun(const uint8_t* buffer, int x, int y, int n) {
    if (settings.mode256 == 0 || n <= 0) return;
    int32_t offset = 0;
    int skip = 0;
    if (!ClipRun(x, y, n, offset, skip)) return;
    int32_t gran = BankBytes();
    int32_t bank = offset / gran;
    SelectBank(bank);
    std::memcpy(platform::VideoWindow() + (offset - bank * gran), buffer + skip,
                static_cast<size_t>(n));
}

// The factor is 1/640. At a width of 800, layout 101 becomes 126.25 and so pixel 126.
int LayoutToPixel(double v) {
    return static_cast<int>(v * settings.screenWidth * 0.0015625);
}

// Both directions truncate, so a round trip can lose a unit: at a width of 800, layout 101 gives
// pixel 126, which comes back as 100.8 and so 100.
int PixelToLayout(int pixel) {
    return static_cast<int>(pixel * (640.0 / settings.screenWidth));
}

float LayoutFactor() {
    return static_cast<float>(settings.screenWidth) / 640.0f;
}

void SetLayoutWindow() {
    platform::GfxSetWindow(0.0, 0.0, 640.0, 480.0);
}
