/*
 * Picks the font size from the screen width, and draws and measures text with it. RegisterFonts
 * has to run first. SelectFont sets one current font that DrawText and TextWidth both use, so code
 * that switches to the list size must switch back.
 */
#include "ui/fonts.h"

#include "base/exit_codes.h"
#include "base/program_end.h"
#include "base/settings.h"
#include "platform/dos_directory.h"
#include "platform/graphics_library.h"
#include "platform/terminal.h"
#include "ui/palette.h"
#include "ui/video_modes.h"

namespace {

const char* SizePart(int small) {
    switch (settings.screenWidth) {
        case 1024:
            return small ? "h16w11b" : "h24w17b";
        case 800:
            return small ? "h13w9b" : "h19w14b";
        default:
            return small ? "h10w7b" : "h15w11b";
    }
}

int RegisterFrom(const std::string& dir) {
    if (dir.empty()) return -1;
    std::string d = dir;
    if (d.back() != platform::kPathSeparator) d += platform::kPathSeparator;
    return platform::GfxRegisterFonts(d + "*.FON");
}

}  // namespace

std::string FontOptions(int small) {
    return std::string("t'") + "modern" + "'" + SizePart(small);
}

void RegisterFonts() {
    int count = platform::GfxRegisterFonts("*.FON");
    if (count <= 0) {
        // The program's own font lies beside the executable (a build tree), in the data
        // directory relative to it (an installation, wherever its prefix was moved), or in the
        // data directory the build was configured for.
        std::string exe = platform::ExecutableDirectory();
        // With no executable directory known, the two places derived from it are skipped and the
        // configured one is still tried.
        if (!exe.empty()) count = RegisterFrom(exe);
        if (count <= 0 && !exe.empty()) count = RegisterFrom(exe + "/" + TARVIK_DATA_FROM_BIN);
        if (count <= 0) count = RegisterFrom(TARVIK_DATA_DIR);
    }
    if (count <= 0) {
        platform::TextPrint("Error: can't register fonts\n");
        EndProgram(kExitStartUp);
    }
    SelectFont(0);
}

void SelectFont(int small) {
    platform::GfxSetFont(FontOptions(small));
}

void DrawText(int x, int y, const std::string& text) {
    int px = LayoutToPixel(x);
    int py = LayoutToPixel(y);
    // The black copy goes on last, one pixel to the left, and leaves a dark edge on the right. The
    // shift is in pixels, so it does not grow with the mode.
    platform::GfxSetColor(uiColors.dark);
    platform::GfxOutTextPixels(px, py, text);
    platform::GfxSetColor(0);
    platform::GfxOutTextPixels(px - 1, py, text);
}

int TextWidth(const std::string& text) {
    // Dividing as double keeps the fraction: 200 pixels on an 800-wide screen are 160 units, where
    // integer division would give 0.
    return static_cast<int>(platform::GfxTextWidth(text) /
                            static_cast<double>(settings.screenWidth) * 640.0);
}
