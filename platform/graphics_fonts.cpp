// Stroke fonts of the graphics library.
//
// A font file is text, one record a line:
//   TARVIK-FONT 1
//   typeface NAME
//   cell HEIGHT WIDTH          grid units: the cell's height, the average advance
//   glyph CODE ADVANCE STROKES strokes separated by ';', each "x,y x,y ..." from the cell's
//                              top-left corner, y downward
//   end GLYPHS                 last: the number of glyph records, so a cut file is known
// A font is scaled to the requested pixel height and average width, so one file serves every size.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos_directory.h"
#include "platform/emulated_pc.h"
#include "platform/font_file.h"
#include "platform/graphics_library.h"
#include "platform/graphics_state.h"

namespace platform {
namespace {

// The selected font is a pointer into this deque. Adding at the end of a deque leaves its elements
// where they are, so registering more fonts keeps the selection valid; a vector could move them.
std::deque<StrokeFont>& Fonts() {
    return emulatedPc.fonts.fonts;
}

SelectedFont& Current() {
    return emulatedPc.fonts.selected;
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Stores each stroke's points flat, x then y: "5,5 10,5;0,0 0,9" gives two strokes, {5,5,10,5} and
// {0,0,0,9}. Empty pieces between semicolons are dropped, so a glyph without strokes, such as a
// space, is valid.
bool ParseStrokes(const std::string& text, Glyph& glyph) {
    std::stringstream all(text);
    std::string strokeText;
    while (std::getline(all, strokeText, ';')) {
        Stroke stroke;
        std::stringstream points(strokeText);
        std::string point;
        while (points >> point) {
            int x = 0, y = 0;
            char comma = 0;
            std::stringstream p(point);
            if (!(p >> x >> comma >> y) || comma != ',') return false;
            // The bound keeps the casts to 16 bits below from changing a value.
            if (x < -1000 || x > 1000 || y < -1000 || y > 1000) return false;
            stroke.points.push_back(static_cast<int16_t>(x));
            stroke.points.push_back(static_cast<int16_t>(y));
        }
        if (!stroke.points.empty()) glyph.strokes.push_back(std::move(stroke));
    }
    return true;
}

}  // namespace

// Fills the font while reading, so after a false result it may hold part of a file and must be
// thrown away. The caller passes a fresh font, since glyphs already present would stay.
bool ParseStrokeFont(const std::string& text, StrokeFont& font, std::string& problem) {
    std::istringstream in(text);
    std::string line;
    // Searching backwards from position 0 tests the start of the line alone. What follows the
    // prefix is not compared, so a trailing carriage return passes.
    if (!std::getline(in, line) || line.rfind("TARVIK-FONT 1", 0) != 0) {
        problem = "not a TARVIK-FONT 1 file";
        return false;
    }
    int number = 1;
    long glyphs = 0;
    bool ended = false;
    auto fail = [&](const char* what) {
        problem = std::string(what) + " at line " + std::to_string(number);
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        std::stringstream words(line);
        std::string key;
        if (!(words >> key) || key[0] == '#') continue;
        // Blank lines and '#' lines were skipped above, so they may still follow the end record.
        if (ended) return fail("a record after the end");
        if (key == "typeface") {
            words >> font.typeface;
        } else if (key == "cell") {
            words >> font.cellHeight >> font.averageWidth;
        } else if (key == "glyph") {
            int code = -1, advance = 0;
            if (!(words >> code >> advance) || code < 0 || code > 255 || advance < 0)
                return fail("a bad glyph");
            std::string rest;
            std::getline(words, rest);
            // The code was checked to be 0..255 before it is used as an index. A repeated code
            // replaces the earlier glyph, yet both records count towards the end record.
            Glyph& g = font.glyphs[code];
            g = Glyph{};
            g.present = true;
            g.advance = advance;
            if (!ParseStrokes(rest, g)) return fail("a bad stroke");
            ++glyphs;
        } else if (key == "end") {
            long count = -1;
            std::string extra;
            // After 94 glyph records "end 95" fails, and so does "end 94 x", because nothing may
            // follow the count.
            if (!(words >> count) || (words >> extra) || count != glyphs)
                return fail("an end that does not count the glyphs before it");
            ended = true;
        }
    }
    if (!ended) return fail("no end record: the file is cut short");
    // GfxSetFont divides by both sizes, so zero must not get through.
    if (font.typeface.empty() || font.cellHeight <= 0 || font.averageWidth <= 0) {
        problem = "no typeface or cell size";
        return false;
    }
    return true;
}

namespace {

// A file that cannot be opened yields empty text, which the parser then rejects for its missing
// first line.
bool LoadFont(const std::string& path, StrokeFont& font, std::string& problem) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return ParseStrokeFont(text.str(), font, problem);
}

// Reads the number after `key` in the option string, 0 when absent.
int OptionNumber(const std::string& options, char key, size_t from) {
    // A letter counts only with a digit right behind it: in "h20w8" the key 'h' gives 20, as atoi
    // stops at the 'w'. The key must be lower case, because the options are lowered for the
    // comparison.
    for (size_t i = from; i < options.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(options[i])) != key) continue;
        if (i + 1 < options.size() && std::isdigit(static_cast<unsigned char>(options[i + 1])))
            return std::atoi(options.c_str() + i + 1);
    }
    return 0;
}

// Rounds to the nearest pixel, halves away from zero: 2.5 gives 3 and -2.5 gives -3. It serves
// vertical distances too.
int PixelX(double units) {
    return static_cast<int>(std::lround(units));
}

}  // namespace

// Returns how many fonts are registered in total, not how many this call added, and -1 when there
// are none. A damaged file is reported and skipped without ending the search.
int GfxRegisterFonts(const std::string& pattern) {
    std::string dir;
    size_t slash = pattern.find_last_of(kPathSeparator);
    // The separator stays on dir so that a found name can be appended directly.
    if (slash != std::string::npos) dir = pattern.substr(0, slash + 1);
    FindData data;
    for (int r = FindFirst(pattern, 0, data); r == 0; r = FindNext(data)) {
        // Registering again (the program does after its preview) adds no second copy.
        const std::string path = dir + data.name;
        if (std::any_of(Fonts().begin(), Fonts().end(),
                        [&](const StrokeFont& f) { return f.path == path; }))
            continue;
        StrokeFont font;
        std::string problem;
        if (!LoadFont(path, font, problem)) {
            std::fprintf(stderr, "tarvik: the font file %s is damaged (%s); passed over\n",
                         path.c_str(), problem.c_str());
            continue;
        }
        font.path = path;
        Fonts().push_back(std::move(font));
    }
    if (Fonts().empty()) return -1;
    return static_cast<int>(Fonts().size());
}

void GfxUnregisterFonts() {
    Fonts().clear();
    // The selection points into the list just cleared, so it must go as well.
    Current() = SelectedFont{};
}

// For "t'Roman'h20w8b" the typeface becomes "roman" and the search for h, w and b starts at index
// 8, past the closing quote, so that letters of the name are not taken for options.
int GfxSetFont(const std::string& options) {
    std::string typeface;
    size_t after = 0;
    size_t t = options.find("t'");
    if (t != std::string::npos) {
        size_t end = options.find('\'', t + 2);
        if (end != std::string::npos) {
            typeface = Lower(options.substr(t + 2, end - t - 2));
            after = end + 1;
        }
    }
    int height = OptionNumber(options, 'h', after);
    int width = OptionNumber(options, 'w', after);
    bool bestFit = options.find('b', after) != std::string::npos;
    const StrokeFont* chosen = nullptr;
    for (const StrokeFont& f : Fonts())
        if (typeface.empty() || Lower(f.typeface) == typeface) {
            chosen = &f;
            break;
        }
    // Only 'b' allows a substitute, the first font registered. Without it an unknown typeface
    // returns -1 and the earlier selection stays.
    if (chosen == nullptr && bestFit && !Fonts().empty()) chosen = &Fonts().front();
    if (chosen == nullptr) return -1;
    SelectedFont& s = Current();
    s.font = chosen;
    if (height <= 0) height = chosen->cellHeight;
    // Without a width the glyphs keep their own proportions at the requested height.
    s.scaleY = static_cast<double>(height) / chosen->cellHeight;
    // With a cell 32 high and 16 wide on average, h16 scales by 0.5 both ways, while h16w16 scales
    // by 1.0 across and 0.5 down.
    s.scaleX = width > 0 ? static_cast<double>(width) / chosen->averageWidth : s.scaleY;
    return 0;
}

// Adds advances in font units and rounds once at the end, the same sum GfxOutText moves the pen
// by, so measured and drawn widths agree. Characters the font lacks add nothing.
int GfxTextWidth(const std::string& text) {
    const SelectedFont& s = Current();
    if (s.font == nullptr) return 0;
    int units = 0;
    for (unsigned char c : text)
        if (s.font->glyphs[c].present) units += s.font->glyphs[c].advance;
    return PixelX(units * s.scaleX);
}

namespace {

// Draws the strokes and returns the advance in font units.
int DrawStrokes(int originX, int originY, const std::string& text) {
    const SelectedFont& s = Current();
    int units = 0;
    // Unsigned, so that codes above 127 index the glyph table at 128..255 and not below its start.
    for (unsigned char c : text) {
        const Glyph& g = s.font->glyphs[c];
        if (!g.present) continue;
        for (const Stroke& stroke : g.strokes) {
            int prevX = 0, prevY = 0;
            for (size_t i = 0; i + 1 < stroke.points.size(); i += 2) {
                // The running advance is added before scaling, so rounding does not build up along
                // the text: at scale 0.5, advance 5 and point 1 give 3, where rounding each part
                // would give 4.
                int x = originX + PixelX((units + stroke.points[i]) * s.scaleX);
                int y = originY + PixelX(stroke.points[i + 1] * s.scaleY);
                // The first point is drawn by itself, so a stroke of one point shows as a dot.
                // Later points that land on the previous pixel are skipped.
                if (i == 0)
                    GfxLinePixels(x, y, x, y);
                else if (x != prevX || y != prevY)
                    GfxLinePixels(prevX, prevY, x, y);
                prevX = x;
                prevY = y;
            }
        }
        units += g.advance;
    }
    return units;
}

}  // namespace

void GfxOutTextPixels(int x, int y, const std::string& text) {
    if (Current().font != nullptr) DrawStrokes(x, y, text);
}

void GfxOutText(const std::string& text) {
    const SelectedFont& s = Current();
    if (s.font == nullptr) return;
    int units = DrawStrokes(GfxWindowToPixelX(graphicsState.pen.x),
                            GfxWindowToPixelY(graphicsState.pen.y), text);
    // The pen moves past the text, in window units.
    const GraphicsState& gs = graphicsState;
    // The pen is kept in window units: with a window 320 units wide on a 640 pixel screen the
    // scale is 2, so 50 pixels of text move the pen by 25.
    double advance = PixelX(units * s.scaleX);
    graphicsState.pen.x += gs.window ? advance / gs.scaleX : advance;
}

}  // namespace platform
