// The working images, paged in expanded memory.
//
// Byte layout from byte 0 of logical page 0 (W = workWidth, H = workHeight):
//   RGB area, 12WH bytes: SlotLeft, SlotRight, SlotWarpedLeft, SlotWarpedRight, H rows each,
//     3W bytes a row (blue, green, red), top row first; RGB row r = slot x H + y.
//   Index area at 12WH: LeftIndex (rows 0..H-1) then RightIndex (rows H..2H-1), W bytes a row.
//   ScratchArea from logical page scratchBase to the last page taken.
// Reads go through the read window (physical page 0), writes through the write window
// (physical page 1); a window is remapped only when its record shows another page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum RgbSlot : int { SlotLeft = 0, SlotRight = 1, SlotWarpedLeft = 2, SlotWarpedRight = 3 };

constexpr int32_t kStorePageBytes = 16384;

struct ImageStore {
    uint8_t* const* frame = nullptr;  // the page frame: frame[i] is physical page i
    bool allocated = false;
    int16_t totalPages = 0;
    int16_t pagesPerImage = 0;
    int16_t scratchBase = 0;
    std::vector<int32_t> rowStartTable;  // entry y = y x W for y = 0 .. 2H-1
    int16_t readPage = 0;                // logical page shown in the read window
    int16_t writePage = 1;               // logical page shown in the write window
};

extern ImageStore imageStore;

// Pages the store reserves for images at a working size: 4 x pagesPerImage, plus the index
// area and its reserve in the 256-colour modes.
int32_t PagesPerImage(int32_t width, int32_t height);
int64_t PagesNeeded(int32_t width, int32_t height, bool mode256);
// Scratch pages the largest screen area saved under a prompt or box needs (256-colour modes).
int32_t SavedAreaPages(bool mode256);

// Takes every free page; prints "EMS memory allocated." or ends the program with
// "Not enough EMS memory!", the bytes requested and how to give more (exit code 1). The images
// and the largest saved screen area must fit.
void AllocateImageStore();
void ReleaseImageStore();
// Fills rowStartTable for the final working size.
void FillRowStartTable();

// ReadRgbPixel when the pixel's page is not the one shown, or its bytes straddle a page end.
void ReadRgbPixelPaged(int x, int y, uint8_t& blue, uint8_t& green, uint8_t& red);
// SlotLeft and SlotRight, y = 0 .. 2H-1: one pixel. The warp reads every source pixel through
// here, so the common case (page already shown, pixel inside it) stays inline.
inline void ReadRgbPixel(int x, int y, uint8_t& blue, uint8_t& green, uint8_t& red) {
    // Addresses inside the store are non-negative and below 2^31: unsigned shifts give the
    // same page and offset as the division.
    const uint32_t address =
        3u * static_cast<uint32_t>(imageStore.rowStartTable[static_cast<size_t>(y)] + x);
    const uint32_t offset = address % kStorePageBytes;
    if (static_cast<int32_t>(address / kStorePageBytes) == imageStore.readPage &&
        offset <= kStorePageBytes - 3) {
        const uint8_t* window = imageStore.frame[0];
        const uint8_t b = window[offset], g = window[offset + 1], r = window[offset + 2];
        blue = b;
        green = g;
        red = r;
        return;
    }
    ReadRgbPixelPaged(x, y, blue, green, red);
}
// The areas a window can show: the four RGB slots and the two display copies.
enum StoreArea : int { AreaLeftIndex = 4, AreaRightIndex = 5 };

// A rectangle of one area seen through the read window: pixel (x, y) of the area starts at
// At(x, y), valid for the rectangle asked for only.
struct AreaWindow {
    const uint8_t* page = nullptr;  // null: nothing shown
    int64_t origin = 0;             // offset in the page of the area's pixel (0, 0), may be outside
    int64_t rowBytes = 0;
    int64_t pixelBytes = 0;
    explicit operator bool() const { return page != nullptr; }
    const uint8_t* At(int64_t x, int64_t y) const {
        return page + (origin + y * rowBytes + x * pixelBytes);
    }
};

// For readers of many pixels at once: shows the page holding columns x0..x1 of rows y0..y1 of
// `area` (an RgbSlot or a StoreArea), and `slack` bytes after its last pixel, in the read window
// as ReadRgbPixel or ReadIndexByte would for them. Null, with nothing mapped, when the rectangle
// leaves the area or straddles pages.
AreaWindow ShowArea(int area, int64_t x0, int64_t x1, int64_t y0, int64_t y1, int slack = 0);
// The same answer read straight from the pages, for readers on other threads: no window is
// mapped, so any number of them can read at once while nobody writes the store. Where the
// pages lie in one block the rectangle may also straddle pages.
class StorePages {
  public:
    // Takes the page addresses and the picture size of the store as it is now; nothing it does
    // later reads the program's state, so any thread may use it while nobody writes the store.
    StorePages();
    // Inline: the frame renderer asks twice for every span.
    AreaWindow Window(int area, int64_t x0, int64_t x1, int64_t y0, int64_t y1,
                      int slack = 0) const {
        if (contiguous_ && slack <= kWholeSlack && area >= SlotLeft && area <= AreaRightIndex &&
            x0 >= 0 && y0 >= 0 && x0 <= x1 && y0 <= y1 && x1 < width_ && y1 < height_)
            return whole_[area];
        return Locate(area, x0, x1, y0, y1, slack);
    }
    // Pixel x of RGB-area row `row` (3 bytes, also across a page end).
    void Pixel(int x, int row, uint8_t* bgr) const;

  private:
    static constexpr int kWholeSlack = 1;
    AreaWindow Locate(int area, int64_t x0, int64_t x1, int64_t y0, int64_t y1, int slack) const;
    std::vector<const uint8_t*> pages_;
    bool contiguous_ = false;  // the pages lie one after another in one block
    // In one block: each area's whole window (with a spare byte). The areas' size.
    AreaWindow whole_[AreaRightIndex + 1];
    int64_t width_ = 0, height_ = 0;
};

// n pixels (3n bytes) from pixel x of RGB-area row `row`.
void WriteRgbRow(const uint8_t* buffer, int x, int row, int n);
void ReadRgbRow(uint8_t* buffer, int x, int row, int n);
// As ReadRgbRow, through the write window, so two slots can be read side by side.
void ReadRgbRowAlt(uint8_t* buffer, int x, int row, int n);

uint8_t ReadIndexByte(int x, int r);
void WriteIndexBytes(const uint8_t* buffer, int x, int r, int n);
// Row y of LeftIndex (k = 1) or RightIndex (any other k): W bytes.
void ReadIndexRow(uint8_t* buffer, int y, int k);
void WriteIndexRow(const uint8_t* buffer, int y, int k);

// The ScratchArea, at 32-bit byte offsets from page scratchBase.
void SaveScratch(const uint8_t* buffer, int32_t offset, int32_t n);
void LoadScratch(uint8_t* buffer, int32_t offset, int32_t n);
// Shows page scratchBase + page in the read window; the window's bytes, or null when the page
// cannot be mapped (emsError tells why).
const uint8_t* MapScratchPage(int page);
// Preview frames that fit in the scratch area.
int ScratchPages();
