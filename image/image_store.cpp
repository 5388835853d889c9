#include "image/image_store.h"

#include <cstdio>
#include <cstring>

#include "base/exit_codes.h"
#include "base/fatal_stop.h"
#include "base/program_end.h"
#include "base/settings.h"
#include "image/ems.h"
#include "platform/terminal.h"

ImageStore imageStore;

namespace {

constexpr int kReadWindow = 0;
constexpr int kWriteWindow = 1;

int16_t& Record(int window) {
    return window == kReadWindow ? imageStore.readPage : imageStore.writePage;
}

// Shows `page` in `window` unless its record already does. A page that cannot be mapped leaves
// the window showing no page at all, so that the transfer carries on without touching another
// image's bytes.
void Show(int window, int32_t page) {
    int16_t& record = Record(window);
    if (record == page) return;
    int status = window == kReadWindow ? EmsMap(page, -1, -1, -1) : EmsMap(-1, page, -1, -1);
    if (status != 0) EmsUnmap(window);
    record = static_cast<int16_t>(page);
}

// Moves `count` bytes between `buffer` and the store, starting at byte `address` counted from
// page `basePage`. Crossing a page end maps the next page into the same window; a transfer
// that ends exactly on a page end leaves the next page mapped.
template <bool kToStore>
void Transfer(int window, int32_t basePage, int64_t address, uint8_t* buffer, int64_t count) {
    if (count <= 0 || imageStore.frame == nullptr) return;
    int32_t page = basePage + static_cast<int32_t>(address / kStorePageBytes);
    int32_t offset = static_cast<int32_t>(address % kStorePageBytes);
    Show(window, page);
    while (count > 0) {
        int32_t chunk = kStorePageBytes - offset;
        if (chunk > count) chunk = static_cast<int32_t>(count);
        uint8_t* memory = imageStore.frame[window] + offset;
        if constexpr (kToStore)
            std::memcpy(memory, buffer, static_cast<size_t>(chunk));
        else
            std::memcpy(buffer, memory, static_cast<size_t>(chunk));
        buffer += chunk;
        count -= chunk;
        offset += chunk;
        if (offset == kStorePageBytes) {
            Show(window, ++page);
            offset = 0;
        }
    }
}

int64_t Width() {
    return settings.workWidth;
}
int64_t Height() {
    return settings.workHeight;
}
int64_t RgbAreaBytes() {
    return 12 * Width() * Height();
}
// The store's layout for pictures of width x height: four RGB areas, then the index areas.
int64_t RgbAddress(int x, int row, int64_t width) {
    return 3 * (width * row + x);
}
int64_t IndexAddress(int x, int r, int64_t width, int64_t height) {
    return width * (12 * height + r) + x;
}
int64_t RgbAddress(int x, int row) {
    return RgbAddress(x, row, Width());
}
int64_t IndexAddress(int x, int r) {
    return IndexAddress(x, r, Width(), Height());
}

}  // namespace

int32_t PagesPerImage(int32_t width, int32_t height) {
    return static_cast<int32_t>(3LL * width * height / kStorePageBytes + 1);
}

int64_t PagesNeeded(int32_t width, int32_t height, bool mode256) {
    int64_t need = 4LL * PagesPerImage(width, height);
    if (mode256) need += (2LL * width * height + 270000) / kStorePageBytes;
    return need;
}

int32_t SavedAreaPages(bool mode256) {
    if (!mode256) return 0;  // the 16-colour mode keeps saved areas in conventional memory
    // The mode may still be chosen after loading, so the widest screen counts: a box may span
    // its whole width (1024 pixels and the two-pixel margins), and the tallest one, the
    // coprocessor warning, covers layout rows 200 to 279 (130 pixel rows there).
    constexpr int32_t kBytes = (1024 + 4) * (279 * 1024 / 640 - 200 * 1024 / 640 + 4);
    return (kBytes + kStorePageBytes - 1) / kStorePageBytes;
}

void AllocateImageStore() {
    int n = EmsFreePages();
    imageStore.totalPages = static_cast<int16_t>(n);
    uint8_t* const* frame = EmsAlloc(n);
    int32_t perImage = PagesPerImage(settings.workWidth, settings.workHeight);
    int64_t need = PagesNeeded(settings.workWidth, settings.workHeight, settings.mode256 != 0);
    const int64_t required = need + SavedAreaPages(settings.mode256 != 0);
    // A manager that granted nothing is as good as too little memory.
    if (required > n || frame == nullptr) {
        char text[400];
        std::snprintf(
            text, sizeof text,
            "Not enough EMS memory!\n\n%.0f bytes requested\n%lld pages of 16 KB are needed: "
            "give more with TARVIK_EMS_PAGES (at most 32767), or choose a smaller working "
            "size with /RX and /RY.\n",
            4.0 * perImage * kStorePageBytes, static_cast<long long>(required));
        EmsFree();
        FatalStop(text, kExitStartUp);
    }
    imageStore.frame = frame;
    imageStore.allocated = true;
    AtEveryEnd(ReleaseImageStore);
    imageStore.pagesPerImage = static_cast<int16_t>(perImage);
    imageStore.scratchBase = static_cast<int16_t>(need);
    platform::TextPrint("EMS memory allocated.\n");
    EmsMap(0, 1, 2, 3);
    imageStore.readPage = 0;
    imageStore.writePage = 1;
}

void ReleaseImageStore() {
    if (!imageStore.allocated) return;
    EmsFree();
    imageStore.allocated = false;
    imageStore.frame = nullptr;
}

void FillRowStartTable() {
    int32_t rows = 2 * settings.workHeight;
    imageStore.rowStartTable.assign(static_cast<size_t>(rows > 0 ? rows : 0), 0);
    for (int32_t y = 0; y < rows; ++y)
        imageStore.rowStartTable[static_cast<size_t>(y)] = y * settings.workWidth;
}

void ReadRgbPixelPaged(int x, int y, uint8_t& blue, uint8_t& green, uint8_t& red) {
    int64_t address =
        3 * (static_cast<int64_t>(imageStore.rowStartTable[static_cast<size_t>(y)]) + x);
    int32_t page = static_cast<int32_t>(address / kStorePageBytes);
    int32_t offset = static_cast<int32_t>(address % kStorePageBytes);
    Show(kReadWindow, page);
    const uint8_t* window = imageStore.frame[kReadWindow];
    if (offset <= kStorePageBytes - 3) {
        blue = window[offset];
        green = window[offset + 1];
        red = window[offset + 2];
        return;
    }
    uint8_t bytes[3];
    for (int i = 0; i < 3; ++i) {
        if (offset > kStorePageBytes - 1) {
            Show(kReadWindow, ++page);
            window = imageStore.frame[kReadWindow];
            offset = 0;
        }
        bytes[i] = window[offset++];
    }
    blue = bytes[0];
    green = bytes[1];
    red = bytes[2];
}

namespace {

// Where the rectangle lies in a store of width x height pictures: its page and the window's
// layout, or false when it leaves the area or straddles pages.
bool LocateArea(int64_t width, int64_t height, int area, int64_t x0, int64_t x1, int64_t y0,
                int64_t y1, int slack, int32_t& page, AreaWindow& view, bool acrossPages = false) {
    if (area < SlotLeft || area > AreaRightIndex) return false;
    if (x0 < 0 || y0 < 0 || x0 > x1 || y0 > y1 || x1 >= width || y1 >= height) return false;
    const bool index = area >= AreaLeftIndex;
    const int64_t pixelBytes = index ? 1 : 3;
    const int64_t first =
        index ? IndexAddress(0, static_cast<int>((area - AreaLeftIndex) * height), width, height)
              : RgbAddress(0, static_cast<int>(area * height), width);
    const int64_t rowBytes = pixelBytes * width;
    const int64_t low = first + y0 * rowBytes + x0 * pixelBytes;
    const int64_t high = first + y1 * rowBytes + (x1 + 1) * pixelBytes - 1 + slack;
    if (high / kStorePageBytes != low / kStorePageBytes && !acrossPages) return false;
    page = static_cast<int32_t>(low / kStorePageBytes);
    view.origin = first - int64_t{page} * kStorePageBytes;
    view.rowBytes = rowBytes;
    view.pixelBytes = pixelBytes;
    return true;
}

}  // namespace

AreaWindow ShowArea(int area, int64_t x0, int64_t x1, int64_t y0, int64_t y1, int slack) {
    AreaWindow view;
    int32_t page = 0;
    if (imageStore.frame == nullptr ||
        !LocateArea(Width(), Height(), area, x0, x1, y0, y1, slack, page, view))
        return AreaWindow{};
    Show(kReadWindow, page);
    view.page = imageStore.frame[kReadWindow];
    return view;
}

StorePages::StorePages() : width_(Width()), height_(Height()) {
    if (imageStore.frame == nullptr) return;
    // The images lie below the scratch area; the pages above it are not for sampling.
    for (int page = 0; page < imageStore.scratchBase; ++page) pages_.push_back(EmsPageBytes(page));
    contiguous_ = !pages_.empty() && pages_[0] != nullptr;
    for (size_t i = 1; i < pages_.size() && contiguous_; ++i)
        contiguous_ = pages_[i] == pages_[0] + i * kStorePageBytes;
    if (!contiguous_) return;
    // Any rectangle inside an area is then seen through the window of the whole area.
    for (int area = SlotLeft; area <= AreaRightIndex; ++area)
        whole_[area] = Locate(area, 0, width_ - 1, 0, height_ - 1, kWholeSlack);
}

AreaWindow StorePages::Locate(int area, int64_t x0, int64_t x1, int64_t y0, int64_t y1,
                              int slack) const {
    AreaWindow view;
    int32_t page = 0;
    if (!LocateArea(width_, height_, area, x0, x1, y0, y1, slack, page, view, contiguous_) ||
        page >= static_cast<int32_t>(pages_.size()) || pages_[static_cast<size_t>(page)] == nullptr)
        return AreaWindow{};
    if (contiguous_) {
        // One block holds every page: the window reaches across page ends. The image areas
        // lie inside it, slack included, since the scratch pages follow them.
        view.origin += int64_t{page} * kStorePageBytes;
        view.page = pages_[0];
        return view;
    }
    view.page = pages_[static_cast<size_t>(page)];
    return view;
}

void StorePages::Pixel(int x, int row, uint8_t* bgr) const {
    const int64_t address = RgbAddress(x, row, width_);
    if (contiguous_) {
        std::memcpy(bgr, pages_[0] + address, 3);
        return;
    }
    for (int i = 0; i < 3; ++i) {
        const size_t page = static_cast<size_t>((address + i) / kStorePageBytes);
        const uint8_t* bytes = page < pages_.size() ? pages_[page] : nullptr;
        bgr[i] = bytes == nullptr ? 0 : bytes[(address + i) % kStorePageBytes];
    }
}

void WriteRgbRow(const uint8_t* buffer, int x, int row, int n) {
    int64_t address = RgbAddress(x, row);
    if (address >= RgbAreaBytes()) return;
    Transfer<true>(kWriteWindow, 0, address, const_cast<uint8_t*>(buffer), 3LL * n);
}

void ReadRgbRow(uint8_t* buffer, int x, int row, int n) {
    Transfer<false>(kReadWindow, 0, RgbAddress(x, row), buffer, 3LL * n);
}

void ReadRgbRowAlt(uint8_t* buffer, int x, int row, int n) {
    Transfer<false>(kWriteWindow, 0, RgbAddress(x, row), buffer, 3LL * n);
}

uint8_t ReadIndexByte(int x, int r) {
    uint8_t byte = 0;
    Transfer<false>(kReadWindow, 0, IndexAddress(x, r), &byte, 1);
    return byte;
}

void WriteIndexBytes(const uint8_t* buffer, int x, int r, int n) {
    Transfer<true>(kWriteWindow, 0, IndexAddress(x, r), const_cast<uint8_t*>(buffer), n);
}

void ReadIndexRow(uint8_t* buffer, int y, int k) {
    if (Width() <= 0) return;
    int r = (k == 1 ? 0 : static_cast<int>(Height())) + y;
    Transfer<false>(kReadWindow, 0, IndexAddress(0, r), buffer, Width());
}

void WriteIndexRow(const uint8_t* buffer, int y, int k) {
    if (Width() <= 0) return;
    int r = (k == 1 ? 0 : static_cast<int>(Height())) + y;
    Transfer<true>(kReadWindow, 0, IndexAddress(0, r), const_cast<uint8_t*>(buffer), Width());
}

void SaveScratch(const uint8_t* buffer, int32_t offset, int32_t n) {
    Transfer<true>(kWriteWindow, imageStore.scratchBase, offset, const_cast<uint8_t*>(buffer), n);
}

void LoadScratch(uint8_t* buffer, int32_t offset, int32_t n) {
    Transfer<false>(kWriteWindow, imageStore.scratchBase, offset, buffer, n);
}

const uint8_t* MapScratchPage(int page) {
    int32_t logical = imageStore.scratchBase + page;
    imageStore.readPage = static_cast<int16_t>(logical);
    int status = EmsMap(logical, -1, -1, -1);
    if (status != 0) {
        EmsUnmap(kReadWindow);
        emsError = status;  // the caller reports why the page could not be shown
        return nullptr;
    }
    return imageStore.frame[kReadWindow];
}

int ScratchPages() {
    return imageStore.totalPages - imageStore.scratchBase;
}
