#include "image/image_store.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/program_end.h"
#include "store_fixture.h"

namespace {

// Pixel p of the RGB area (counted over all slots) says where it belongs.
uint8_t Blue(int p) {
    return static_cast<uint8_t>(p * 3);
}
uint8_t Green(int p) {
    return static_cast<uint8_t>(p * 5 + 1);
}
uint8_t Red(int p) {
    return static_cast<uint8_t>(p * 7 + 2);
}

// The byte at `address` of the store, read straight from its page.
uint8_t StoreByte(int64_t address) {
    int page = static_cast<int>(address / kStorePageBytes);
    EXPECT_EQ(EmsMap(page, -1, -1, -1), 0);
    imageStore.readPage = static_cast<int16_t>(page);
    return imageStore.frame[0][address % kStorePageBytes];
}

void FillSlotsLeftAndRight(int width, int height) {
    std::vector<uint8_t> row(3 * width);
    for (int r = 0; r < 2 * height; ++r) {
        for (int x = 0; x < width; ++x) {
            int p = r * width + x;
            row[3 * x] = Blue(p);
            row[3 * x + 1] = Green(p);
            row[3 * x + 2] = Red(p);
        }
        WriteRgbRow(row.data(), 0, r, width);
    }
}

}  // namespace

TEST(ImageStore, PageFiguresAtWorkingSizes) {
    const struct {
        const char* name;
        int width, height;
        bool mode256;
        int pagesPerImage, scratchBase;
    } cases[] = {
        {"320x200, 16 colours", 320, 200, false, 12, 48},
        {"320x200, 256 colours", 320, 200, true, 12, 72},
        {"3WH an exact multiple of 16384 still counts one more page", 128, 128, false, 4, 16},
        {"1024x768, 256 colours", 1024, 768, true, 145, 580 + (2 * 1024 * 768 + 270000) / 16384},
        {"1x1", 1, 1, false, 1, 4},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        FreshAllocatedStore(c.width, c.height, c.mode256);
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed, "EMS memory allocated.\n") << c.name;
        EXPECT_EQ(imageStore.pagesPerImage, c.pagesPerImage) << c.name;
        EXPECT_EQ(imageStore.scratchBase, c.scratchBase) << c.name;
        EXPECT_EQ(imageStore.totalPages, 2048) << c.name << ": every free page is taken";
        EXPECT_EQ(EmsFreePages(), 0) << c.name;
        EXPECT_EQ(imageStore.readPage, 0) << c.name;
        EXPECT_EQ(imageStore.writePage, 1) << c.name;
        EXPECT_EQ(ScratchPages(), 2048 - c.scratchBase) << c.name;
        ASSERT_EQ(imageStore.rowStartTable.size(), static_cast<size_t>(2 * c.height)) << c.name;
        EXPECT_EQ(imageStore.rowStartTable.back(), (2 * c.height - 1) * c.width) << c.name;
    }
}

// In the 256-colour modes the requirement includes the scratch pages of the largest saved
// screen area: (1024 + 4) x 130 bytes, 9 pages.
TEST(ImageStore, ExactlyEnoughPagesIsEnough) {
    EXPECT_EQ(SavedAreaPages(true), 9);
    EXPECT_EQ(SavedAreaPages(false), 0);
    testing::internal::CaptureStdout();
    FreshAllocatedStore(320, 200, true, 72 + 9);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(imageStore.allocated);
    EXPECT_EQ(ScratchPages(), 9);
}

TEST(ImageStoreDeathTest, TooFewPagesEndTheProgram) {
    EXPECT_EXIT(FreshAllocatedStore(320, 200, true, 72), testing::ExitedWithCode(1),
                "");  // the images fit, a saved screen area would not
    EXPECT_EXIT(FreshAllocatedStore(320, 200, false, 47), testing::ExitedWithCode(1), "");
}

// The default manager holds a pair of 24-megapixel pictures with their display copies.
TEST(ImageStore, DefaultMemoryHoldsTwentyFourMegapixelPictures) {
    unsetenv("TARVIK_EMS_PAGES");
    platform::emm::ResetManager();
    EmsForget();
    settings = Settings{};
    settings.workWidth = 6000;
    settings.workHeight = 4000;
    settings.mode256 = 1;
    testing::internal::CaptureStdout();
    AllocateImageStore();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "EMS memory allocated.\n");
    EXPECT_TRUE(imageStore.allocated);
    EXPECT_GE(ScratchPages(), SavedAreaPages(true));
    ReleaseImageStore();
    ResetExpandedMemory();
}

// 100 x 100: pixel 5461 has its blue byte at offset 16383 of page 0; pixel 10922 has its
// green byte at offset 16383 of page 1 (blue at 16382). Every byte must land on the right page.
TEST(ImageStore, PixelsStraddlingPagesThroughPixelAndRowOperations) {
    testing::internal::CaptureStdout();
    FreshAllocatedStore(100, 100, false);
    testing::internal::GetCapturedStdout();
    FillSlotsLeftAndRight(100, 100);

    for (int p : {5461, 10922}) {
        int64_t a = 3LL * p;
        EXPECT_EQ(StoreByte(a), Blue(p)) << "pixel " << p;
        EXPECT_EQ(StoreByte(a + 1), Green(p)) << "pixel " << p;
        EXPECT_EQ(StoreByte(a + 2), Red(p)) << "pixel " << p;
    }
    EXPECT_EQ(3 * 5461 % kStorePageBytes, 16383);
    EXPECT_EQ(3 * 10922 % kStorePageBytes, 16382);

    // Every pixel of both slots through the pixel read, from any previous window state.
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 100; ++x) {
            uint8_t b = 0, g = 0, r = 0;
            ReadRgbPixel(x, y, b, g, r);
            int p = y * 100 + x;
            ASSERT_EQ(b, Blue(p)) << x << "," << y;
            ASSERT_EQ(g, Green(p)) << x << "," << y;
            ASSERT_EQ(r, Red(p)) << x << "," << y;
        }
    }
    // The straddling pixels alone, through the row operations of both windows.
    for (int p : {5461, 10922}) {
        int row = p / 100;
        int x = p % 100;
        uint8_t pixel[3] = {};
        ReadRgbRow(pixel, x, row, 1);
        EXPECT_EQ(pixel[0], Blue(p));
        EXPECT_EQ(pixel[1], Green(p));
        EXPECT_EQ(pixel[2], Red(p));
        uint8_t alt[3] = {};
        ReadRgbRowAlt(alt, x, row, 1);
        EXPECT_EQ(alt[0], Blue(p));
        EXPECT_EQ(alt[2], Red(p));
        const uint8_t changed[3] = {11, 22, 33};
        WriteRgbRow(changed, x, row, 1);
        EXPECT_EQ(StoreByte(3LL * p), 11);
        EXPECT_EQ(StoreByte(3LL * p + 1), 22);
        EXPECT_EQ(StoreByte(3LL * p + 2), 33);
        uint8_t b = 0, g = 0, r = 0;
        ReadRgbPixel(x, row, b, g, r);
        EXPECT_EQ(b, 11);
        EXPECT_EQ(g, 22);
        EXPECT_EQ(r, 33);
    }
}

TEST(ImageStore, TransfersEndingOnAPageEndLeaveTheNextPageMapped) {
    testing::internal::CaptureStdout();
    FreshAllocatedStore(100, 100, false);
    testing::internal::GetCapturedStdout();
    // The index area starts at 12WH = 120000: page 7, offset 5312.
    std::vector<uint8_t> bytes(16384, 0x77);
    WriteIndexBytes(bytes.data(), 0, 0, 16384 - 5312 - 1);
    EXPECT_EQ(imageStore.writePage, 7) << "a block that stays inside the page";
    WriteIndexBytes(bytes.data(), 0, 0, 16384 - 5312);
    EXPECT_EQ(imageStore.writePage, 8) << "a block that ends exactly at 16384";
    EXPECT_EQ(StoreByte(120000 + 16384 - 5312 - 1), 0x77);
    EXPECT_EQ(StoreByte(120000 + 16384 - 5312), 0x00);

    // RGB rows: 16384 pixels from byte 0 end exactly at 49152, the end of page 2.
    std::vector<uint8_t> pixels(3 * 16384);
    ReadRgbRow(pixels.data(), 0, 0, 16384);
    EXPECT_EQ(imageStore.readPage, 3);
    ReadRgbRowAlt(pixels.data(), 0, 0, 16383);
    EXPECT_EQ(imageStore.writePage, 2);
}

TEST(ImageStore, IndexRowsScratchAndTheEndOfTheRgbArea) {
    testing::internal::CaptureStdout();
    FreshAllocatedStore(100, 100, true);
    testing::internal::GetCapturedStdout();
    std::vector<uint8_t> row(100);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) row[x] = static_cast<uint8_t>(x + y);
        WriteIndexRow(row.data(), y, 1);
        for (int x = 0; x < 100; ++x) row[x] = static_cast<uint8_t>(200 - x - y);
        WriteIndexRow(row.data(), y, 2);
    }
    for (int y = 0; y < 100; y += 33) {
        ReadIndexRow(row.data(), y, 1);
        for (int x = 0; x < 100; ++x) ASSERT_EQ(row[x], x + y) << "left " << x << "," << y;
        ReadIndexRow(row.data(), y, 0);
        for (int x = 0; x < 100; ++x) ASSERT_EQ(row[x], 200 - x - y) << "right " << x << "," << y;
        EXPECT_EQ(ReadIndexByte(7, y), 7 + y);
        EXPECT_EQ(ReadIndexByte(7, 100 + y), 200 - 7 - y);
    }
    EXPECT_EQ(StoreByte(12LL * 100 * 100 + 100 * 5 + 3), 8) << "LeftIndex row 5 at W x (12H + 5)";

    // A row that starts beyond the RGB area is not written, so the index area stays.
    const uint8_t pixel[3] = {1, 2, 3};
    WriteRgbRow(pixel, 0, 400, 1);
    EXPECT_EQ(ReadIndexByte(0, 0), 0);
    EXPECT_EQ(ReadIndexByte(1, 0), 1);

    // Scratch blocks across page ends, at 32-bit offsets from scratchBase.
    std::vector<uint8_t> block(40000);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 13 + 5);
    SaveScratch(block.data(), 10000, 40000);
    std::vector<uint8_t> back(40000);
    LoadScratch(back.data(), 10000, 40000);
    EXPECT_EQ(back, block);
    EXPECT_EQ(StoreByte((imageStore.scratchBase + 1) * 16384LL + 100), block[16384 + 100 - 10000]);
    const uint8_t* page = MapScratchPage(1);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(imageStore.readPage, imageStore.scratchBase + 1);
    EXPECT_EQ(page[100], block[16384 + 100 - 10000]);
    EXPECT_EQ(MapScratchPage(ScratchPages()), nullptr) << "a page beyond the allocation";
    EXPECT_EQ(emsError, 11);
}

// Directly, and as every end and a memory shortage give it back: through the release the store
// registered with the ground when it took the pages.
TEST(ImageStore, ReleaseGivesThePagesBack) {
    const struct {
        const char* name;
        void (*release)();
    } ways[] = {{"the store's own release", ReleaseImageStore},
                {"the releases registered for every end", ReleaseRegistered}};
    for (const auto& way : ways) {
        testing::internal::CaptureStdout();
        FreshAllocatedStore(64, 64, false, 500);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(EmsFreePages(), 0) << way.name;
        way.release();
        EXPECT_FALSE(imageStore.allocated) << way.name;
        EXPECT_EQ(EmsFreePages(), 500) << way.name;
    }
}

// The window answer for a rectangle of an area: the pixels where the row reads put them, or
// null when the rectangle leaves the area or straddles pages.
TEST(ImageStore, AreaWindowsShowRectanglesOfOnePageOnly) {
    testing::internal::CaptureStdout();
    FreshAllocatedStore(100, 100, true);
    testing::internal::GetCapturedStdout();
    FillSlotsLeftAndRight(100, 100);
    std::vector<uint8_t> index(100);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) index[x] = static_cast<uint8_t>(x * 3 + y);
        WriteIndexRow(index.data(), y, 1);
    }
    // Pixel 5461 of the RGB area straddles the first page end (bytes 16383 .. 16385): slot 0,
    // row 54, column 61.
    const struct {
        const char* name;
        int area;
        int x0, x1, y0, y1, slack;
        bool shown;
    } cases[] = {
        {"a rectangle inside page 0", SlotLeft, 10, 40, 2, 30, 0, true},
        {"up to the pixel before the page end", SlotLeft, 0, 60, 50, 54, 0, true},
        {"the pixel across the page end", SlotLeft, 61, 61, 54, 54, 0, false},
        {"one byte of slack fits, two cross the page end", SlotLeft, 60, 60, 54, 54, 2, false},
        {"one byte of slack before the page end", SlotLeft, 60, 60, 54, 54, 1, true},
        {"the right slot's first rows", SlotRight, 0, 99, 0, 2, 0, true},
        {"a row below the slot", SlotLeft, 0, 0, 100, 100, 0, false},
        {"a column right of the slot", SlotLeft, 100, 100, 0, 0, 0, false},
        {"a negative column", SlotRight, -1, 3, 0, 0, 0, false},
        {"the left display copy", AreaLeftIndex, 0, 99, 0, 9, 0, true},
        {"not an area", 6, 0, 0, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        const AreaWindow w = ShowArea(c.area, c.x0, c.x1, c.y0, c.y1, c.slack);
        ASSERT_EQ(static_cast<bool>(w), c.shown) << c.name;
        if (!w) continue;
        for (int y = c.y0; y <= c.y1; ++y)
            for (int x = c.x0; x <= c.x1; ++x) {
                const uint8_t* p = w.At(x, y);
                if (c.area == AreaLeftIndex) {
                    ASSERT_EQ(*p, static_cast<uint8_t>(x * 3 + y)) << c.name;
                    continue;
                }
                const int q = (c.area * 100 + y) * 100 + x;
                ASSERT_EQ(p[0], Blue(q)) << c.name << " (" << x << ", " << y << ")";
                ASSERT_EQ(p[2], Red(q)) << c.name << " (" << x << ", " << y << ")";
            }
        uint8_t b = 0, g = 0, r = 0;
        ReadRgbPixel(0, 0, b, g, r);  // any later read still finds its own page
        ASSERT_EQ(b, Blue(0)) << c.name;
    }
}
