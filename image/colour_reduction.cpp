/*
 * Reduces two stored images to palette indices in two passes. The first counts each image's pixels
 * in coarse bins and makes the fullest bins its table; the second reads the rows again and writes
 * each pixel's index to the display copy. In the colour display that index comes from the nearest
 * table entry, so BuildColourTables has to run before MapDisplayCopies; the grey display works
 * from the pixel alone.
 */
#include "image/colour_reduction.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/settings.h"
#include "image/far_block.h"
#include "image/image_store.h"
#include "platform/terminal.h"

uint8_t LeftColours[kTableColours][3] = {};
uint8_t RightColours[kTableColours][3] = {};
int mapPercentTextRow = 1;
MapPercentHooks mapPercentHooks;

namespace {

constexpr int kBins = 4096;

// Blue 95, green 160, red 19 give 5 * 256 + 10 * 16 + 1 = 1441, which ChooseTableColours turns
// back into 80, 160, 16.
int BinOf(const uint8_t* pixel) {
    return (pixel[0] >> 4) * 256 + (pixel[1] >> 4) * 16 + (pixel[2] >> 4);
}

void BuildTable(int slot, uint8_t (*table)[3], int32_t* histogram, uint8_t* row) {
    const int width = settings.workWidth;
    const int height = settings.workHeight;
    // Both images share this block, so the left one's counts must go before the right one is
    // counted.
    std::memset(histogram, 0, sizeof(int32_t) * kBins);
    for (int y = 0; y < height; ++y) {
        ReadRgbRow(row, 0, slot * height + y, width);
        const uint8_t* pixel = row;
        for (int x = 0; x < width; ++x, pixel += 3) ++histogram[BinOf(pixel)];
    }
    ChooseTableColours(histogram, table);
}

}  // namespace

void ChooseTableColours(int32_t* histogram, uint8_t (*table)[3]) {
    // The chosen bin carries over: once no counted bin is left, the last colour repeats.
    int chosen = 0;
    for (int n = 0; n < kTableColours; ++n) {
        int32_t best = 0;
        for (int bin = 0; bin < kBins; ++bin) {
            // Strictly greater, so of bins with equal counts the lowest number goes first.
            if (histogram[bin] > best) {
                best = histogram[bin];
                chosen = bin;
            }
        }
        table[n][0] = static_cast<uint8_t>((chosen >> 8) * 16);
        table[n][1] = static_cast<uint8_t>(((chosen >> 4) & 0x0F) * 16);
        table[n][2] = static_cast<uint8_t>((chosen & 0x0F) * 16);
        // Zero or below never beats best, which starts at 0, so a bin wins by its count only once.
        histogram[chosen] = -n;
    }
}

void BuildColourTables() {
    FarBlock histogram(sizeof(int32_t) * kBins);
    // A negative width would wrap to a huge size_t, so it asks for zero bytes instead.
    FarBlock row(3 * static_cast<size_t>(settings.workWidth > 0 ? settings.workWidth : 0));
    BuildTable(SlotLeft, LeftColours, histogram.as<int32_t>(), row.bytes());
    BuildTable(SlotRight, RightColours, histogram.as<int32_t>(), row.bytes());
}

uint8_t DisplayIndex(uint8_t blue, uint8_t green, uint8_t red, int image) {
    if (blue == 0 && green == 0 && red == 0) return 0;
    // Entry 63 of the colour palette shows a table colour; white goes to the interface's own
    // white (3) there, so it stays white in every panel.
    if (blue == 255 && green == 255 && red == 255) return settings.colorDisplay ? 3 : 63;
    if (settings.colorDisplay == 0) {
        // Red 200, green 100, blue 50 weigh to 124, and 124 * 63 / 255 truncates to 30.
        int grey = (30 * red + 59 * green + 11 * blue) / 100;
        return static_cast<uint8_t>(grey * (63.0 / 255.0));
    }
    const uint8_t(*table)[3] = image == 1 ? LeftColours : RightColours;
    int best = 65000;
    int entry = 0;
    for (int n = 0; n < kTableColours; ++n) {
        int distance = std::abs(blue - table[n][0]) + std::abs(green - table[n][1]) +
                       std::abs(red - table[n][2]);
        // No distance exceeds 765, so the first entry always beats 65000. On a tie the lower entry
        // stays, so colours repeated at the table's end are not picked.
        if (distance < best) {
            best = distance;
            entry = n;
        }
    }
    return static_cast<uint8_t>(entry + (image == 1 ? 4 : 66));
}

int MapPercent(int i, int height, int image) {
    // Truncated: with 200 rows an image, row 50 gives 12 for image 1 and 62 for image 2.
    if (image == 1) return static_cast<int>(i / (height * 2.0) * 100);
    return static_cast<int>((i + height) / (2.0 * height) * 100);
}

void MapDisplayCopies() {
    const int width = settings.workWidth;
    const int height = settings.workHeight;
    const bool textMode = platform::InTextMode();
    const int labelY = settings.colorDisplay ? 168 : 150;
    if (!textMode) mapPercentHooks.drawLabel(labelY);

    // Plain output keeps only the last value shown; find its row.
    int lastShown = -1;
    // Neighbouring rows can share a percentage: with 200 rows an image, k from 360 to 363 all give
    // 90, and the search from the end stops at 363.
    for (int k = 2 * height - 1; k >= 0 && lastShown < 0; --k) {
        int image = k < height ? 1 : 2;
        if (MapPercent(k % height, height, image) % 10 == 0) lastShown = k;
    }

    FarBlock rgb(3 * static_cast<size_t>(width > 0 ? width : 0));
    FarBlock index(static_cast<size_t>(width > 0 ? width : 0));
    for (int image = 1; image <= 2; ++image) {
        const int slot = image == 1 ? SlotLeft : SlotRight;
        for (int i = 0; i < height; ++i) {
            ReadRgbRowAlt(rgb.bytes(), 0, slot * height + i, width);
            const uint8_t* pixel = rgb.bytes();
            uint8_t* to = index.bytes();
            // Neighbouring pixels are often equal; the nearest entry is then already known.
            uint8_t previous[3] = {0, 0, 0};
            uint8_t previousIndex = 0;
            for (int x = 0; x < width; ++x, pixel += 3) {
                if (x == 0 || pixel[0] != previous[0] || pixel[1] != previous[1] ||
                    pixel[2] != previous[2]) {
                    previousIndex = DisplayIndex(pixel[0], pixel[1], pixel[2], image);
                    std::memcpy(previous, pixel, 3);
                }
                *to++ = previousIndex;
            }
            WriteIndexRow(index.bytes(), i, image);

            int percent = MapPercent(i, height, image);
            if (percent % 10 != 0) continue;
            if (textMode) {
                char text[16];
                std::snprintf(text, sizeof text, "%d percent", percent);
                // Numbers the rows across both images, as the search for lastShown does.
                int k = (image - 1) * height + i;
                platform::TextProgress(mapPercentTextRow, 4, text, k == lastShown);
            } else {
                mapPercentHooks.drawValue(labelY, percent);
            }
        }
    }
}
