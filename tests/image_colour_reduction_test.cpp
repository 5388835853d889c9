/*
 * Checks the reduction of two colour pictures to tables of a few colours each and to one index
 * byte per pixel for the display. Most tests size the store, fill both slots with synthetic
 * pixels, build the tables when the colour display needs them, map the copies and read index rows
 * back. Others call the bin chooser, the index function or the percentage formula directly with
 * inputs set by hand. The settings and the two colour tables are globals shared by these steps, so
 * the store must be sized before a slot is filled, and the tables set before pixels are mapped in
 * colour.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>

#include "image/colour_reduction.h"
#include "platform/terminal.h"
#include "tests/image_test_support.h"

using namespace image_test;

namespace {

using Bgr = std::array<uint8_t, 3>;

// The position of a colour bin in the 4096-entry histogram, from three 4-bit parts with blue
// highest. Bin(1, 0, 5) is 261 and Bin(0, 9, 0) is 144, so ascending positions are the scan order
// that settles ties. Arguments must stay within 0 to 15, or one part runs into the next.
int Bin(int b, int g, int r) {
    return b * 256 + g * 16 + r;
}

// Fills slot `slot` pixel by pixel from f(x, y).
template <class F>
void FillSlot(int slot, F f) {
    // The size comes from the settings, so they must already describe the picture when a slot is
    // filled.
    int w = settings.workWidth, h = settings.workHeight;
    std::vector<uint8_t> row(3 * w);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Bgr p = f(x, y);
            std::copy(p.begin(), p.end(), row.begin() + 3 * x);
        }
        // Slots lie one below another, each h rows tall: with h = 5, slot 1 begins at row 5.
        WriteRgbRow(row.data(), 0, slot * h + y, w);
    }
}

// Copies an entry into a std::array, which compares by value; the raw row would decay to a pointer
// and compare by address.
Bgr Entry(const uint8_t (*table)[3], int n) {
    return {table[n][0], table[n][1], table[n][2]};
}

}  // namespace

// Each channel keeps its high four bits: 200 is 12 * 16 + 8 and becomes 192, 100 becomes 96 and 50
// becomes 48. As all entries are then equally near, the first one wins, which is index 4 for the
// left picture and 66 for the right.
TEST(ImageColourReduction, FlatColourFillsTheTableWithItsBinCorner) {
    FreshStore(7, 5, true);
    AllocateImageStore();
    settings.colorDisplay = 1;
    FillSlot(SlotLeft, [](int, int) { return Bgr{200, 100, 50}; });
    FillSlot(SlotRight, [](int, int) { return Bgr{200, 100, 50}; });
    BuildColourTables();
    for (int n = 0; n < kTableColours; ++n) {
        EXPECT_EQ(Entry(LeftColours, n), (Bgr{192, 96, 48})) << "left entry " << n;
        EXPECT_EQ(Entry(RightColours, n), (Bgr{192, 96, 48})) << "right entry " << n;
    }
    MapDisplayCopies();
    std::vector<uint8_t> row(7);
    for (int y = 0; y < 5; ++y) {
        ReadIndexRow(row.data(), y, 1);
        EXPECT_EQ(row, std::vector<uint8_t>(7, 4)) << "LeftIndex row " << y;
        ReadIndexRow(row.data(), y, 2);
        EXPECT_EQ(row, std::vector<uint8_t>(7, 66)) << "RightIndex row " << y;
    }
}

// Three occupied bins: most frequent first, the rest of the table repeats the third. Each
// image has its own table.
TEST(ImageColourReduction, ThreeBinsMostFrequentFirstThenRepeated) {
    FreshStore(9, 4, true);
    AllocateImageStore();
    // Left: 18 pixels in bin (3, 14, 1), 12 in (0, 2, 15), 6 in (15, 0, 0); the low bits vary
    // inside a bin and must not matter.
    FillSlot(SlotLeft, [](int x, int y) {
        int i = y * 9 + x;
        // The varying channel runs from 0x30 to at most 0x3F, so its high four bits stay 3 and the
        // pixels share one bin.
        if (i % 6 < 3) return Bgr{static_cast<uint8_t>(0x30 + i % 16), 0xE5, 0x1F};
        if (i % 6 < 5) return Bgr{0x0F, static_cast<uint8_t>(0x20 + i % 16), 0xF0};
        return Bgr{0xF7, 0x03, 0x0C};
    });
    // Five of nine columns over four rows make 20 grey pixels against 16 of the other colour,
    // which fixes the order of the right table.
    FillSlot(SlotRight, [](int x, int) {
        return x < 5 ? Bgr{0x80, 0x80, 0x80} : Bgr{0x10, 0x20, 0x30};
    });
    BuildColourTables();
    EXPECT_EQ(Entry(LeftColours, 0), (Bgr{0x30, 0xE0, 0x10}));
    EXPECT_EQ(Entry(LeftColours, 1), (Bgr{0x00, 0x20, 0xF0}));
    EXPECT_EQ(Entry(LeftColours, 2), (Bgr{0xF0, 0x00, 0x00}));
    for (int n = 3; n < kTableColours; ++n)
        EXPECT_EQ(Entry(LeftColours, n), (Bgr{0xF0, 0x00, 0x00})) << n;
    EXPECT_EQ(Entry(RightColours, 0), (Bgr{0x80, 0x80, 0x80}));
    for (int n = 1; n < kTableColours; ++n)
        EXPECT_EQ(Entry(RightColours, n), (Bgr{0x10, 0x20, 0x30})) << n;
}

// Equal counts: the bin first in scan order (blue bin slowest, then green, then red) wins.
TEST(ImageColourReduction, TiesGoToTheFirstBinInScanOrder) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> counts;  // bin, count
        std::vector<Bgr> first;
    } cases[] = {
        {"smaller blue first",
         {{Bin(1, 0, 5), 4}, {Bin(0, 9, 0), 4}},
         {{0x00, 0x90, 0x00}, {0x10, 0x00, 0x50}}},
        {"then smaller green",
         {{Bin(0, 4, 0), 4}, {Bin(0, 3, 9), 4}},
         {{0x00, 0x30, 0x90}, {0x00, 0x40, 0x00}}},
        {"then smaller red",
         {{Bin(2, 2, 3), 7}, {Bin(2, 2, 1), 7}},
         {{0x20, 0x20, 0x10}, {0x20, 0x20, 0x30}}},
        {"larger count beats order",
         {{Bin(0, 0, 1), 2}, {Bin(15, 15, 15), 3}},
         {{0xF0, 0xF0, 0xF0}, {0x00, 0x00, 0x10}}},
        {"empty histogram repeats bin 0", {}, {{0, 0, 0}, {0, 0, 0}}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> histogram(4096, 0);
        for (auto [bin, count] : c.counts) histogram[bin] = count;
        // Left uninitialised, so the chooser has to write the entries itself, even for an empty
        // histogram.
        uint8_t table[kTableColours][3];
        ChooseTableColours(histogram.data(), table);
        for (size_t n = 0; n < c.first.size(); ++n)
            EXPECT_EQ(Entry(table, n), c.first[n]) << c.name << " entry " << n;
        // The last colour listed must also fill the tail of the table, so checking the final entry
        // shows that the repeat reaches the end.
        EXPECT_EQ(Entry(table, kTableColours - 1), c.first.back()) << c.name << " last entry";
    }
}

TEST(ImageColourReduction, DisplayIndexInBothDisplays) {
    for (int n = 0; n < kTableColours; ++n) {
        // Two channels of an entry add up to 255. With a sum of absolute differences, pure blue is
        // 239 + v + (255 - v) = 494 from every right entry, so the first wins and 66 + 0 is
        // expected. A sum of squares would favour an entry near the middle instead.
        uint8_t v = static_cast<uint8_t>(n * 4);
        LeftColours[n][0] = v;
        LeftColours[n][1] = static_cast<uint8_t>(255 - v);
        LeftColours[n][2] = 16;
        RightColours[n][0] = 16;
        RightColours[n][1] = v;
        RightColours[n][2] = static_cast<uint8_t>(255 - v);
    }
    // Entries 10 and 11 of the left table equally near the probe below: the first wins.
    struct Case {
        // The grey expectations agree with grey * 63 / 255 rounded down: 28 gives 6.9 and so 6,
        // 150 gives 37.06 and so 37. In colour, exact white and black have fixed indices below 4,
        // while (255, 255, 254) already goes to the table.
        const char* name;
        int colour;  // colorDisplay
        Bgr pixel;
        int image;
        int want;
    } cases[] = {
        {"white, grey", 0, {255, 255, 255}, 1, 63},
        {"white, colour, left: the interface white", 1, {255, 255, 255}, 1, 3},
        {"white, colour, right: the interface white", 1, {255, 255, 255}, 2, 3},
        {"black, grey", 0, {0, 0, 0}, 2, 0},
        {"black, colour", 1, {0, 0, 0}, 1, 0},
        {"near white, grey: grey 254", 0, {255, 255, 254}, 1, 62},
        {"pure blue, grey: grey 28", 0, {255, 0, 0}, 1, 6},
        {"pure red, grey: grey 76", 0, {0, 0, 255}, 2, 18},
        {"pure green, grey: grey 150", 0, {0, 255, 0}, 1, 37},
        {"grey of 10 20 30", 0, {10, 20, 30}, 1, 5},
        {"near white, colour, left", 1, {255, 255, 254}, 1, 4 + 0},
        {"left exact entry 20", 1, {80, 175, 16}, 1, 4 + 20},
        {"left between 10 and 11", 1, {42, 213, 16}, 1, 4 + 10},
        {"right exact entry 33", 1, {16, 132, 123}, 2, 66 + 33},
        {"right, far from all", 1, {255, 0, 0}, 2, 66 + 0},
    };
    for (const Case& c : cases) {
        settings.colorDisplay = static_cast<int16_t>(c.colour);
        EXPECT_EQ(DisplayIndex(c.pixel[0], c.pixel[1], c.pixel[2], c.image), c.want) << c.name;
    }
}

// Every index byte of both copies is the pixel's DisplayIndex, in both displays; the text
// display keeps only the last percentage in plain output.
TEST(ImageColourReduction, MapDisplayCopiesMapsEveryPixel) {
    for (int colour : {0, 1}) {
        FreshStore(13, 7, true);
        AllocateImageStore();
        settings.colorDisplay = static_cast<int16_t>(colour);
        auto left = [](int x, int y) {
            // The casts wrap modulo 256, for example 37 * 12 = 444 to 188, which spreads the
            // values over many bins.
            return Bgr{static_cast<uint8_t>(37 * x), static_cast<uint8_t>(40 * y),
                       static_cast<uint8_t>(x * y * 9)};
        };
        auto right = [](int x, int y) {
            // A white column and a black row bring the fixed indices into the right picture; where
            // they cross, white wins because it is tested first.
            if (x == 3) return Bgr{255, 255, 255};
            if (y == 2) return Bgr{0, 0, 0};
            return Bgr{static_cast<uint8_t>(250 - 19 * x), static_cast<uint8_t>(x + y),
                       static_cast<uint8_t>(36 * y)};
        };
        FillSlot(SlotLeft, left);
        FillSlot(SlotRight, right);
        if (colour) BuildColourTables();
        ::testing::internal::CaptureStdout();
        // The left rows give 0, 7, 14 and so on to 42, so 0 is the only multiple of ten before the
        // right picture's 50.
        MapDisplayCopies();
        std::string printed = ::testing::internal::GetCapturedStdout();
        if (!platform::StdoutIsTerminal()) {
            // Seven rows an image: the right image's rows give 50, 57, 64 ... 92.
            EXPECT_EQ(printed, "50 percent\n") << "colour " << colour;
        }
        std::vector<uint8_t> row(13);
        for (int image = 1; image <= 2; ++image)
            for (int y = 0; y < 7; ++y) {
                ReadIndexRow(row.data(), y, image);
                for (int x = 0; x < 13; ++x) {
                    Bgr p = image == 1 ? left(x, y) : right(x, y);
                    // The expected value comes from DisplayIndex with the same settings and
                    // tables, so this proves that pixels, rows and pictures are matched up, not
                    // that the index itself is right.
                    ASSERT_EQ(row[x], DisplayIndex(p[0], p[1], p[2], image))
                        << "colour " << colour << " image " << image << " (" << x << ", " << y
                        << ")";
                }
            }
    }
}

// The percentages: 0..49 over the left image, 50..99 over the right one, each multiple of ten
// shown once for every row that yields it (four times each with 200 rows), never 100. The
// quotient is a double, so a row may fall just short of its exact value (row 116: 28).
TEST(ImageColourReduction, PercentagesOverBothImages) {
    std::map<int, int> shown;
    for (int image = 1; image <= 2; ++image)
        for (int i = 0; i < 200; ++i) {
            int p = MapPercent(i, 200, image);
            int exact = image == 1 ? i / 4 : 50 + i / 4;
            // Row 116 is 116 / 400 * 100, which in doubles lands just under 29 and truncates to
            // 28.
            EXPECT_TRUE(p == exact || p == exact - 1)
                << "image " << image << " row " << i << ": " << p;
            if (p % 10 == 0) ++shown[p];
        }
    std::map<int, int> want;
    for (int p = 0; p <= 90; p += 10) want[p] = 4;
    // Comparing whole maps also rejects an extra key such as 100, and a row that fell just short
    // of a multiple of ten would leave a count of 3.
    EXPECT_EQ(shown, want);
    EXPECT_EQ(MapPercent(116, 200, 1), 28);
    EXPECT_EQ(MapPercent(199, 200, 2), 99);
}

// In graphics mode the percentage goes to the screen's hooks (label, then every value), and
// nothing is printed.
TEST(ImageColourReduction, GraphicsModePercentageGoesToTheHooks) {
    // Static, so that the hooks' lambdas can append to it without a capture; it outlives the test
    // body, hence the clear when the test is repeated.
    static std::vector<std::string> calls;
    calls.clear();
    for (int colour : {0, 1}) {
        FreshStore(4, 20, true);
        AllocateImageStore();
        settings.colorDisplay = static_cast<int16_t>(colour);
        FillSlot(SlotLeft, [](int x, int y) {
            return Bgr{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 9};
        });
        FillSlot(SlotRight, [](int x, int y) {
            return Bgr{9, static_cast<uint8_t>(x), static_cast<uint8_t>(y)};
        });
        mapPercentHooks.drawLabel = [](int y) { calls.push_back("label " + std::to_string(y)); };
        mapPercentHooks.drawValue = [](int y, int p) {
            calls.push_back(std::to_string(y) + ":" + std::to_string(p));
        };
        // Graphics mode lasts only for the mapping call; text mode and the default hooks are back
        // before the output is checked.
        platform::SetInTextMode(false);
        ::testing::internal::CaptureStdout();
        MapDisplayCopies();
        std::string printed = ::testing::internal::GetCapturedStdout();
        platform::SetInTextMode(true);
        mapPercentHooks = MapPercentHooks{};
        EXPECT_EQ(printed, "");
    }
    // 20 rows an image: rows 0-1 give 0 and 5, 4-5 give 10 and 12 ... (i / 40 x 100).
    std::vector<std::string> want;
    // The grey pass draws at 150 and the colour pass at 168, in the order of the loop above.
    for (int y : {150, 168}) {
        want.push_back("label " + std::to_string(y));
        for (int image = 1; image <= 2; ++image)
            for (int i = 0; i < 20; ++i) {
                int p = MapPercent(i, 20, image);
                if (p % 10 == 0) want.push_back(std::to_string(y) + ":" + std::to_string(p));
            }
    }
    // The expected list is itself built with MapPercent, so the size check below pins it
    // independently: rows 0, 4, 8, 12 and 16 of each picture give a multiple of ten, making ten
    // values and one label per pass.
    EXPECT_EQ(calls, want);
    EXPECT_EQ(want.size(), 2u * (1 + 10));
}
