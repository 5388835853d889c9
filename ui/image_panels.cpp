// Panel drawing works a row at a time from the paged image store, with one row buffer and the
// column index table built once per call.
#include "ui/image_panels.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/out_of_memory.h"
#include "base/settings.h"
#include "image/colour_reduction.h"
#include "image/image_store.h"
#include "image/panel_scale.h"
#include "platform/dos_heap.h"
#include "platform/graphics_library.h"
#include "platform/video_adapter.h"
#include "ui/fonts.h"
#include "ui/frames.h"
#include "ui/palette.h"
#include "ui/video_modes.h"

// bgr is borrowed: nothing here frees it, so whoever sets it must keep the picture alive until it
// is null again or replaced. An empty caption draws no caption box.
RightPanelPicture rightPanelPicture;

namespace {

// The picture shown in the panel of `side` in place of the store's, or null.
const uint8_t* StandIn(int side, bool zoomed) {
    return side == 2 && !zoomed ? rightPanelPicture.bgr : nullptr;
}

// Rows are stored bottom first, so with H = 200 the top row, y = 0, is stored row 199. y must lie
// in 0..H - 1.
const uint8_t* StandInRow(const uint8_t* picture, int W, int H, int y) {
    return picture + 3 * static_cast<size_t>(W) * static_cast<size_t>(H - 1 - y);
}

// A stand-in pixel's display index: in the colour display the nearest colour of both pictures'
// tables, as a frame mixes both.
uint8_t MapStandInPixel(const uint8_t* p) {
    const bool black = p[0] == 0 && p[1] == 0 && p[2] == 0;
    const bool white = p[0] == 255 && p[1] == 255 && p[2] == 255;
    // Exact black and white skip the search, which could settle for a merely similar table colour.
    if (settings.colorDisplay == 0 || black || white) return DisplayIndex(p[0], p[1], p[2], 1);
    // 65000 is above the largest possible distance, 3 x 255 = 765, so the first colour compared is
    // taken. Later ones must be strictly nearer, so a tie stays with the earlier entry, and with
    // the left table.
    int best = 65000, entry = 0;
    for (int image = 0; image < 2; ++image) {
        const uint8_t(*table)[3] = image == 0 ? LeftColours : RightColours;
        for (int n = 0; n < kTableColours; ++n) {
            const int distance = std::abs(p[0] - table[n][0]) + std::abs(p[1] - table[n][1]) +
                                 std::abs(p[2] - table[n][2]);
            if (distance >= best) continue;
            best = distance;
            // The two tables have separate ranges of display indices: colour 10 is entry 14 for
            // the left table and 76 for the right.
            entry = n + (image == 0 ? 4 : 66);
        }
    }
    return static_cast<uint8_t>(entry);
}

struct PanelShape {
    int originX = 0;
    int originY = 0;
    int columns = 0;
    int rows = 0;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
};

// Converts from a layout 640 units wide, with one factor for both directions. At a screen width of
// 800 f is 1.25, so the right panel starts at 412 (412.5 truncated) and has 375 columns; an image
// 600 wide then has scaleX 1.6, in image pixels per panel pixel.
PanelShape Shape256(int W, int H, int screenWidth, int side, bool zoomed) {
    float f = static_cast<float>(screenWidth) / 640.0f;
    PanelShape s;
    s.originX = static_cast<int>((side == 2 && !zoomed ? 330.0f : 10.0f) * f);
    s.originY = static_cast<int>(10.0f * f);
    if (zoomed) {
        s.columns = static_cast<int>(620.0f * f);
        s.rows = static_cast<int>(420.0f * f);
        s.scaleX = static_cast<float>(W) / (620.0f * f);
        s.scaleY = static_cast<float>(H) / (420.0f * f);
    } else {
        float k = 300.0f * f;
        s.columns = static_cast<int>(k);
        s.rows = static_cast<int>(k);
        s.scaleX = static_cast<float>(W) / k;
        s.scaleY = static_cast<float>(H) / k;
    }
    return s;
}

// Truncation keeps the indices inside the row: 300 columns over an image 600 wide have scale 2,
// and the last one, 299, reads image column 598.
void BuildColumnTable(std::vector<int>& table, int columns, float scale) {
    table.resize(static_cast<size_t>(columns));
    for (int i = 0; i < columns; ++i)
        table[static_cast<size_t>(i)] = static_cast<int>(scale * static_cast<float>(i));
}

// address counts bytes from the start of video memory, one per pixel, and is split into a bank and
// an offset within it: with banks of 65536 bytes, address 100000 is offset 34464 of bank 1.
void CopyRowToScreen(const uint8_t* row, int32_t address, int n) {
    int32_t gran = BankBytes();
    int32_t window = address / gran;
    SelectBank(window);
    std::memcpy(platform::VideoWindow() + (address - window * gran), row, static_cast<size_t>(n));
}

// Works from panel rows back to image rows. When the image is smaller than the panel, neighbouring
// panel rows share an image row, and the finished buffer is copied again instead of being read and
// mapped anew: at scaleY 0.5, rows 0 and 1 both show image row 0.
void DrawImage256(int W, int H, int screenWidth, int side, bool zoomed) {
    PanelShape s = Shape256(W, H, screenWidth, side, zoomed);
    auto* buffer = static_cast<uint8_t*>(platform::FarAlloc(static_cast<size_t>(s.columns)));
    if (buffer == nullptr) OutOfMemory();
    std::vector<uint8_t> display(static_cast<size_t>(W));
    std::vector<int> columns;
    BuildColumnTable(columns, s.columns, s.scaleX);
    int shownRow = -1;
    for (int r = 0; r < s.rows; ++r) {
        int imageRow = static_cast<int>(s.scaleY * static_cast<float>(r));
        if (imageRow != shownRow) {
            if (const uint8_t* picture = StandIn(side, zoomed)) {
                const uint8_t* row = StandInRow(picture, W, H, imageRow);
                for (int i = 0; i < s.columns; ++i)
                    buffer[i] = MapStandInPixel(row + 3 * columns[static_cast<size_t>(i)]);
            } else {
                ReadIndexRow(display.data(), imageRow, side);
                for (int i = 0; i < s.columns; ++i)
                    buffer[i] = display[static_cast<size_t>(columns[static_cast<size_t>(i)])];
            }
            shownRow = imageRow;
        }
        CopyRowToScreen(buffer, static_cast<int32_t>(s.originY + r) * screenWidth + s.originX,
                        s.columns);
    }
    platform::FarFree(buffer);
}

// 16-colour mode tables, from the grey value g = 0..255.
struct DiffusionTables {
    uint8_t level[256];
    uint8_t error[256];
    uint8_t right[32], belowLeft[32], below[32], belowRight[32];
};

DiffusionTables BuildTables() {
    DiffusionTables t{};
    for (int g = 0; g < 256; ++g) {
        t.level[g] = static_cast<uint8_t>(GreyLevel(g));
        t.error[g] = static_cast<uint8_t>(GreyError(g));
    }
    for (int e = 0; e < 32; ++e) {
        // The Floyd-Steinberg weights 7/16, 3/16, 5/16 and 1/16, truncated. An error of 31 gives
        // 13, 5, 9 and 1, so 3 of it are dropped and the shares never add up to more than the
        // error.
        t.right[e] = static_cast<uint8_t>(e * 0.4375);
        t.belowLeft[e] = static_cast<uint8_t>(e * 0.1875);
        t.below[e] = static_cast<uint8_t>(e * 0.3125);
        t.belowRight[e] = static_cast<uint8_t>(e * 0.0625);
    }
    return t;
}

void FillGreyRow(int16_t* grey, int imageRow, int rgbRowBase, const std::vector<int>& columns,
                 std::vector<uint8_t>& rgb, int W, const uint8_t* picture, int H) {
    if (picture != nullptr)
        std::memcpy(rgb.data(), StandInRow(picture, W, H, imageRow), 3 * static_cast<size_t>(W));
    else
        ReadRgbRow(rgb.data(), 0, rgbRowBase + imageRow, W);
    for (size_t i = 0; i < columns.size(); ++i) {
        const uint8_t* p = rgb.data() + 3 * columns[i];
        grey[i] = static_cast<int16_t>(0.30 * p[2] + 0.59 * p[1] + 0.11 * p[0]);
    }
}

// Error diffusion over a sliding pair of rows: current is being quantised while next collects the
// shares for the row below. Each finished row goes to the screen at once through PutPlanarRow.
void DrawImage16(int W, int H, int side, bool zoomed) {
    int columns = zoomed ? 620 : 300;
    int rows = zoomed ? 420 : 300;
    // Unzoomed these are the values PanelScale holds between operations.
    float scaleX = static_cast<float>(W) / (zoomed ? 620.0f : 300.0f);
    float scaleY = static_cast<float>(H) / (zoomed ? 420.0f : 300.0f);
    // In warpMode 0 the right image's rows follow the H rows of the left one, so its row 0 is read
    // at row H; otherwise both panels read from row 0.
    int rgbBase = side == 2 && settings.warpMode == 0 ? H : 0;
    const uint8_t* picture = StandIn(side, zoomed);
    DiffusionTables t = BuildTables();
    std::vector<int> table;
    BuildColumnTable(table, columns, scaleX);
    std::vector<uint8_t> rgb(static_cast<size_t>(W) * 3);
    // Grey values plus the shares they receive can pass 255; they are held wider and taken as
    // 255, so a bright pixel never wraps round to black.
    std::vector<int16_t> current(static_cast<size_t>(columns)), next(static_cast<size_t>(columns));
    std::vector<uint8_t> levels(static_cast<size_t>(columns));
    FillGreyRow(current.data(), static_cast<int>(scaleY * 0.0f), rgbBase, table, rgb, W, picture,
                H);
    FillGreyRow(next.data(), static_cast<int>(scaleY * 1.0f), rgbBase, table, rgb, W, picture, H);
    for (int r = 0; r < rows; ++r) {
        for (int i = 0; i < columns; ++i) {
            // A pixel receives at most 13 + 5 + 9 + 1 = 28 on top of 255, while the tables have
            // 256 entries, so the cap also keeps the index in range. Shares are never negative, so
            // no lower limit is needed.
            int g = std::min<int>(current[static_cast<size_t>(i)], 255);
            int e = t.error[g];
            levels[static_cast<size_t>(i)] = t.level[g];
            if (i + 1 < columns)
                current[static_cast<size_t>(i) + 1] =
                    static_cast<int16_t>(current[static_cast<size_t>(i) + 1] + t.right[e]);
            if (i > 0)
                next[static_cast<size_t>(i) - 1] =
                    static_cast<int16_t>(next[static_cast<size_t>(i) - 1] + t.belowLeft[e]);
            next[static_cast<size_t>(i)] =
                static_cast<int16_t>(next[static_cast<size_t>(i)] + t.below[e]);
            if (i + 1 < columns)
                next[static_cast<size_t>(i) + 1] =
                    static_cast<int16_t>(next[static_cast<size_t>(i) + 1] + t.belowRight[e]);
        }
        PutPlanarRow(levels.data(), r, side, zoomed ? 1 : 0);
        // The row with its collected shares becomes current. The other vector is then overwritten
        // with the plain greys of row r + 2, which clears its used values; near the bottom there
        // is no such row to load.
        if (r + 1 < rows) {
            std::swap(current, next);
            if (r + 2 < rows)
                FillGreyRow(next.data(), static_cast<int>(scaleY * static_cast<float>(r + 2)),
                            rgbBase, table, rgb, W, picture, H);
        }
    }
}

// The mesh's right and bottom border lines can lie one unit beyond the image, on the black edge
// of its area, and the 16-colour rows start one pixel right of the area, under the left border
// line. A redraw under a visible overlay blackens those edges too, so that drawing the overlay
// again shows those lines instead of complementing them away.
void BlackenEdges(int side, bool zoomed, bool planar) {
    int x1 = zoomed || side == 1 ? 10 : 330;
    int x2 = x1 + (zoomed ? 620 : 300);
    int y2 = 10 + (zoomed ? 420 : 300);
    // Black must replace the pixels whatever write mode earlier drawing left; a complementing mode
    // would invert them.
    platform::GfxSetWriteMode(platform::WriteMode::Plain);
    platform::GfxSetColor(0);
    platform::GfxRectangle(true, x1, y2, x2, y2);
    platform::GfxRectangle(true, x2, 10, x2, y2);
    if (planar) platform::GfxRectangle(true, x1, 10, x1, y2);
}

void DrawImage(int W, int H, int colorCount, int screenWidth, int zoom, int side) {
    bool zoomed = zoom != Both;
    if (colorCount == 256)
        DrawImage256(W, H, screenWidth, side, zoomed);
    else
        DrawImage16(W, H, side, zoomed);
    BlackenEdges(side, zoomed, colorCount != 256);
    if (StandIn(side, zoomed) != nullptr && !rightPanelPicture.caption.empty()) {
        const int width = TextWidth(rightPanelPicture.caption);
        // The box leaves 3 units on each side of the text: a caption 50 wide fills 331 to 387,
        // with its text from 334 to 384.
        FillArea(331, 290, 337 + width, 308, uiColors.face);
        DrawText(334, 291, rightPanelPicture.caption);
    }
    SetPanelScaleForPanels();
}

}  // namespace

// The factor is a hair under 8/255 and the product is taken in long double, so 255 gives just
// below 8 and truncates to 7. Each level then covers 32 greys: 223 gives 6, 224 gives 7.
int GreyLevel(int g) {
    return static_cast<int>(static_cast<long double>(g) * 0.03137254901960784L);
}

// What the level leaves over: 100 has level 3 and error 4, 255 has level 7 and error 31.
int GreyError(int g) {
    return g - 32 * GreyLevel(g);
}

void DrawLeftImage(int W, int H, int colorCount, int screenWidth, int zoom) {
    DrawImage(W, H, colorCount, screenWidth, zoom, 1);
}

void DrawRightImage(int W, int H, int colorCount, int screenWidth, int zoom) {
    DrawImage(W, H, colorCount, screenWidth, zoom, 2);
}

// Packs the middle of the row into whole bytes for the four bit planes and sets the remaining
// pixels singly. levels[0] belongs at x 11, or 331 in the right panel, so levels[5] falls at 16 or
// 336, the first byte boundary.
void PutPlanarRow(const uint8_t* levels, int r, int side, int zoom) {
    constexpr int kPlaneBuffer = 155;
    uint8_t* planes[4];
    for (auto& p : planes) {
        p = static_cast<uint8_t*>(platform::FarAlloc(kPlaneBuffer));
        if (p == nullptr) OutOfMemory();
        std::memset(p, 0, kPlaneBuffer);
    }
    int lineY = 10 + r;
    int runBytes = zoom ? 76 : 36;
    bool right = side == 2 && !zoom;
    for (int b = 0; b < runBytes; ++b)
        for (int bit = 0; bit < 8; ++bit) {
            // Bit p of a level goes to plane p, the leftmost pixel in the highest bit: level 5
            // sets planes 0 and 2.
            uint8_t level = levels[5 + b * 8 + bit];
            for (int p = 0; p < 4; ++p)
                if (level & (1 << p))
                    planes[p][b] = static_cast<uint8_t>(planes[p][b] | (0x80 >> bit));
        }
    uint32_t offset = static_cast<uint32_t>(lineY) * 80 + (right ? 42u : 2u);
    for (int p = 0; p < 4; ++p) {
        // Sequencer register 2 is the VGA map mask, which lets the write reach plane p alone.
        platform::VideoOutPort(0x3C4, 2);
        platform::VideoOutPort(0x3C5, static_cast<uint8_t>(1 << p));
        platform::PlanarWrite(offset, planes[p], static_cast<uint32_t>(runBytes));
    }
    // All four planes must be enabled again, or later drawing would reach only the last one.
    platform::VideoOutPort(0x3C4, 2);
    platform::VideoOutPort(0x3C5, 15);
    for (auto* p : planes) platform::FarFree(p);
    // The pixels before and after the packed run, one at a time.
    int x0 = right ? 331 : 11;
    // The ends may repeat a pixel of the packed run, with the same level: unzoomed, the run covers
    // levels 5 to 292 and the tail starts at 292.
    int headEnd = right ? 5 : 4;
    int tailStart = zoom ? 612 : 292;
    int tailEnd = zoom ? 618 : right ? 297 : 298;
    int keepColour = platform::GfxColor();
    for (int i = 0; i <= headEnd; ++i) {
        platform::GfxSetColor(levels[i]);
        platform::GfxSetPixel(x0 + i, lineY);
    }
    for (int i = tailStart; i <= tailEnd; ++i) {
        platform::GfxSetColor(levels[i]);
        platform::GfxSetPixel(x0 + i, lineY);
    }
    platform::GfxSetColor(keepColour);
}

void RedrawRightRegion(int W, int H, int colorCount, int screenWidth, int zoom, int x1, int y1,
                       int x2, int y2) {
    if (colorCount != 256) return;
    bool zoomed = zoom != Both;
    PanelShape s = Shape256(W, H, screenWidth, 2, zoomed);
    float f = static_cast<float>(screenWidth) / 640.0f;
    float sx = zoomed ? 620.0f : 300.0f;
    float sy = zoomed ? 420.0f : 300.0f;
    // Scales image coordinates to panel pixels and truncates. On a screen 640 wide, with an
    // unzoomed image 200 wide and x2 = 101, X2 is 151.5 cut to 151; column 151 still shows image
    // column 100, so the loop below raises X2 to 152.
    int Y1 = static_cast<int>(static_cast<float>(y1) * sy / static_cast<float>(H) * f);
    int Y2 = static_cast<int>(static_cast<float>(y2) * sy / static_cast<float>(H) * f);
    int X1 = static_cast<int>(static_cast<float>(x1) * sx / static_cast<float>(W) * f);
    int X2 = static_cast<int>(static_cast<float>(x2) * sx / static_cast<float>(W) * f);
    // The conversion can stop one panel pixel short of the last one that shows an image pixel
    // inside the rectangle (panel row r shows image row trunc(r x scale)); those are redrawn too.
    while (X2 < s.columns && static_cast<int>(s.scaleX * static_cast<float>(X2)) < x2) ++X2;
    while (Y2 < s.rows && static_cast<int>(s.scaleY * static_cast<float>(Y2)) < y2) ++Y2;
    // These limits keep the table indices and the buffer, which holds s.columns bytes, in range
    // even for a rectangle reaching past the image.
    X2 = std::min(X2, s.columns);
    Y2 = std::min(Y2, s.rows);
    X1 = std::max(X1, 0);
    Y1 = std::max(Y1, 0);
    auto* buffer = static_cast<uint8_t*>(platform::FarAlloc(static_cast<size_t>(s.columns)));
    if (buffer == nullptr) OutOfMemory();
    std::vector<int> columns;
    BuildColumnTable(columns, s.columns, s.scaleX);
    std::vector<uint8_t> display(static_cast<size_t>(W));
    // An empty rectangle draws nothing, and the test on X2 and X1 keeps a negative length from
    // reaching the copy.
    for (int r = Y1; r < Y2 && X2 > X1; ++r) {
        ReadIndexRow(display.data(), static_cast<int>(s.scaleY * static_cast<float>(r)), 2);
        for (int i = X1; i < X2; ++i)
            buffer[i - X1] = display[static_cast<size_t>(columns[static_cast<size_t>(i)])];
        CopyRowToScreen(buffer, static_cast<int32_t>(s.originY + r) * screenWidth + s.originX + X1,
                        X2 - X1);
    }
    platform::FarFree(buffer);
    SetPanelScaleForPanels();
}
