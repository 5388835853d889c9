// zlib reads the compressed fonts; nothing else here knows it.
#include "platform/console_font.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace platform {
namespace {

constexpr size_t kMaxFontBytes = 4 << 20;

// The cast keeps a top byte of 0x80 or more out of signed int's sign bit. The bytes 72 B5 4A 86
// give 0x864AB572.
uint32_t Le32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Character codes 0..127 are ASCII and so their Unicode values; the others are taken from the
// font's own order, as a font without a table gives them.
void MapCode(ConsoleFont& font, uint32_t unicode, int glyph) {
    // The first glyph to claim a code keeps it, which works only because the caller sets every
    // entry to -1 beforehand.
    if (unicode < 128 && font.byCode[unicode] < 0)
        font.byCode[unicode] = static_cast<int16_t>(glyph);
}

bool ParsePsf1(const uint8_t* b, size_t size, ConsoleFont& font, std::string& error) {
    const int mode = b[2];
    font.height = b[3];
    font.glyphCount = (mode & 0x01) != 0 ? 512 : 256;
    const size_t glyphBytes = static_cast<size_t>(font.glyphCount) * font.height;
    // 256 glyphs of 16 rows need 4 + 4096 = 4100 bytes; checking this first keeps the copy below
    // inside the file.
    if (font.height == 0 || size < 4 + glyphBytes) {
        error = "the glyphs end early";
        return false;
    }
    font.glyphs.assign(b + 4, b + 4 + glyphBytes);
    // Leaving byCode at -1 tells ParseConsoleFont to number the glyphs by position.
    if ((mode & 0x02) == 0) return true;
    // The table: for each glyph, 16-bit values up to FFFF; FFFE starts sequences, not used here.
    size_t at = 4 + glyphBytes;
    for (int g = 0; g < font.glyphCount && at + 1 < size; ++g) {
        bool sequence = false;
        for (; at + 1 < size; at += 2) {
            const uint32_t u = b[at] | (b[at + 1] << 8);
            // The break leaves `at` on the terminator, and the step after the loop passes it to
            // reach the next glyph's list.
            if (u == 0xFFFF) break;
            if (u == 0xFFFE) sequence = true;
            if (!sequence) MapCode(font, u, g);
        }
        at += 2;
    }
    return true;
}

bool ParsePsf2(const uint8_t* b, size_t size, ConsoleFont& font, std::string& error) {
    if (size < 32) {
        error = "the header ends early";
        return false;
    }
    const uint32_t headerSize = Le32(b + 8), flags = Le32(b + 12), count = Le32(b + 16),
                   charSize = Le32(b + 20), height = Le32(b + 24), width = Le32(b + 28);
    // With at most 8 pixels a row is one byte, so a glyph's size must equal its height. The limits
    // also hold the glyph data to 65536 * 32 bytes, 2 MiB.
    if (width == 0 || width > 8 || height == 0 || height > 32 || charSize != height || count == 0 ||
        count > 65536) {
        error = "its glyphs are not 8 pixels wide and at most 32 high";
        return false;
    }
    const size_t glyphBytes = static_cast<size_t>(count) * charSize;
    // headerSize is compared with size before the subtraction, which would otherwise wrap to a
    // huge unsigned value.
    if (headerSize < 32 || headerSize > size || size - headerSize < glyphBytes) {
        error = "the glyphs end early";
        return false;
    }
    font.height = static_cast<int>(height);
    font.glyphCount = static_cast<int>(count);
    font.glyphs.assign(b + headerSize, b + headerSize + glyphBytes);
    if ((flags & 0x01) == 0) return true;
    // The table: for each glyph, UTF-8 characters up to FF; FE starts sequences.
    size_t at = headerSize + glyphBytes;
    for (uint32_t g = 0; g < count && at < size; ++g) {
        bool sequence = false;
        while (at < size && b[at] != 0xFF) {
            const uint8_t lead = b[at];
            if (lead == 0xFE) {
                // Stays set up to the glyph's FF, so the parts of a sequence are not mapped as
                // characters of their own.
                sequence = true;
                ++at;
                continue;
            }
            const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
            // The shifted mask strips the length bits of the lead byte: for C3 A9 the length is 2,
            // C3 & 1F is 3, and (3 << 6) | 29 gives E9 (all hex but the shift).
            uint32_t u = length == 1 ? lead : lead & (0x7F >> length);
            for (int k = 1; k < length && at + k < size; ++k) u = (u << 6) | (b[at + k] & 0x3F);
            if (!sequence) MapCode(font, u, static_cast<int>(g));
            // A character cut off by the end of the file can carry `at` past size; both loops test
            // `at < size` before reading again.
            at += static_cast<size_t>(length);
        }
        ++at;
    }
    return true;
}

}  // namespace

const uint8_t* ConsoleFont::Glyph(uint8_t code) const {
    int g = byCode[code];
    if (g < 0) g = byCode[static_cast<uint8_t>('?')];
    // In a default-constructed font each code maps to glyph 0 while glyphCount is 0, so this test
    // is what returns nullptr there.
    if (g < 0 || g >= glyphCount) return nullptr;
    return glyphs.data() + static_cast<size_t>(g) * height;
}

bool ParseConsoleFont(const uint8_t* bytes, size_t size, ConsoleFont& font, std::string& error) {
    font = ConsoleFont{};
    // The member's own initial value is 0, which would count as a glyph already found and make
    // MapCode skip every code.
    std::fill(std::begin(font.byCode), std::end(font.byCode), -1);
    bool ok = false;
    if (size >= 4 && bytes[0] == 0x36 && bytes[1] == 0x04)
        ok = ParsePsf1(bytes, size, font, error);
    else if (size >= 4 && Le32(bytes) == 0x864AB572)
        ok = ParsePsf2(bytes, size, font, error);
    else
        error = "not a PSF console font";
    if (!ok) {
        // Drops what a parser stored before it failed, so the caller gets an empty font with the
        // error.
        font = ConsoleFont{};
        return false;
    }
    // Without a table the glyphs stand in the order of the codes.
    const bool mapped = font.byCode['A'] >= 0 || font.byCode['?'] >= 0;
    // A table that gave neither 'A' nor '?' a glyph counts as no table, and position then replaces
    // whatever it did map. Codes from glyphCount up keep their entry.
    for (int c = 0; c < 256; ++c)
        if (!mapped && c < font.glyphCount) font.byCode[c] = static_cast<int16_t>(c);
    return true;
}

bool LoadConsoleFont(const std::string& path, ConsoleFont& font, std::string& error) {
    // zlib's gzread hands over a file that is not gzip-compressed unchanged, so one path serves
    // both kinds.
    gzFile in = gzopen(path.c_str(), "rb");
    if (in == nullptr) {
        error = "cannot be opened";
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[16384];
    int got = 0;
    // The size limit applies to the decompressed bytes and bounds memory. A longer file is cut
    // there, not refused, and parsed as far as it was read.
    while (bytes.size() < kMaxFontBytes && (got = gzread(in, chunk, sizeof chunk)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    // gzread returns -1 on an error and 0 at the end, so the last value tells the two apart.
    const bool readOk = got >= 0;
    gzclose(in);
    if (!readOk) {
        error = "cannot be read";
        return false;
    }
    return ParseConsoleFont(bytes.data(), bytes.size(), font, error);
}

const ConsoleFont* WindowConsoleFont() {
    static ConsoleFont font;
    // The static's initializer runs once, so a failed search is remembered too. `font` is declared
    // first because the lambda fills it.
    static const bool found = [] {
        std::string error;
        // A font named by the variable is final: if it fails to load, the list below is not tried.
        // An empty value counts as unset.
        if (const char* own = std::getenv("TARVIK_CONSOLE_FONT"); own != nullptr && *own != 0)
            return LoadConsoleFont(own, font, error);
        for (const char* path : {"/usr/share/consolefonts/Uni2-VGA16.psf.gz",
                                 "/usr/share/consolefonts/Lat15-VGA16.psf.gz",
                                 "/usr/share/consolefonts/default8x16.psf.gz",
                                 "/usr/share/kbd/consolefonts/default8x16.psfu.gz"})
            if (LoadConsoleFont(path, font, error)) return true;
        return false;
    }();
    return found ? &font : nullptr;
}

}  // namespace platform
