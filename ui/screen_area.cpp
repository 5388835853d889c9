/*
 * Saves and restores the part of the screen beneath a box, in two ways. The area pair copies rows
 * through a small work buffer to the image store's scratch space; the block pair keeps one image
 * on the heap. An area save starts at scratch offset 0, so a second one before the restore
 * overwrites the first.
 */
#include "ui/screen_area.h"

#include "base/out_of_memory.h"
#include "image/image_store.h"
#include "platform/dos_heap.h"
#include "platform/graphics_library.h"
#include "ui/pointer.h"
#include "ui/video_modes.h"

namespace {

constexpr size_t kWorkBytes = 1024;

struct PixelArea {
    int x1, y1, x2, y2;  // widened by two pixels on every side
    int width() const { return x2 - x1; }
};

// The right and bottom edges are exclusive, so the last column copied is LayoutToPixel(x2) + 1.
PixelArea Widened(int x1, int y1, int x2, int y2) {
    return PixelArea{LayoutToPixel(x1) - 2, LayoutToPixel(y1) - 2, LayoutToPixel(x2) + 2,
                     LayoutToPixel(y2) + 2};
}

}  // namespace

void SaveScreenArea(int x1, int y1, int x2, int y2) {
    PixelArea a = Widened(x1, y1, x2, y2);
    auto* buffer = static_cast<uint8_t*>(platform::FarAlloc(kWorkBytes));
    if (buffer == nullptr) OutOfMemory();
    HidePointer();
    int n = a.width();
    // A row wider than the work buffer is kept in pieces.
    for (int y = a.y1; y < a.y2; ++y) {
        // Rows are packed without gaps: at width 1300, row 2 starts at 2600 and is stored as 1024
        // bytes there and 276 at 3624.
        int32_t row = static_cast<int32_t>(y - a.y1) * n;
        for (int done = 0; done < n; done += static_cast<int>(kWorkBytes)) {
            int part =
                n - done < static_cast<int>(kWorkBytes) ? n - done : static_cast<int>(kWorkBytes);
            ReadScreenRun(a.x1 + done, y, part, buffer);
            SaveScratch(buffer, row + done, part);
        }
    }
    platform::FarFree(buffer);
}

// Needs the same rectangle as the save, because the scratch offsets are worked out from it. The
// pointer is not hidden here, so the caller must keep it hidden.
void RestoreScreenArea(int x1, int y1, int x2, int y2) {
    PixelArea a = Widened(x1, y1, x2, y2);
    auto* buffer = static_cast<uint8_t*>(platform::FarAlloc(kWorkBytes));
    if (buffer == nullptr) OutOfMemory();
    int n = a.width();
    for (int y = a.y1; y < a.y2; ++y) {
        int32_t row = static_cast<int32_t>(y - a.y1) * n;
        for (int done = 0; done < n; done += static_cast<int>(kWorkBytes)) {
            int part =
                n - done < static_cast<int>(kWorkBytes) ? n - done : static_cast<int>(kWorkBytes);
            LoadScratch(buffer, row + done, part);
            WriteScreenRun(buffer, a.x1 + done, y, part);
        }
    }
    platform::FarFree(buffer);
}

// The caller owns the block until RestoreScreenBlock, which frees it, so a block can be restored
// only once.
uint8_t* SaveScreenBlock(int x1, int y1, int x2, int y2) {
    int32_t size = platform::GfxImageSize(x1, y1, x2, y2);
    auto* block = static_cast<uint8_t*>(platform::FarAlloc(static_cast<size_t>(size)));
    if (block == nullptr) OutOfMemory();
    platform::GfxGetImage(x1, y1, x2, y2, block);
    return block;
}

void RestoreScreenBlock(int x1, int y1, uint8_t* block) {
    if (block == nullptr) return;
    platform::GfxPutImage(x1, y1, block);
    platform::FarFree(block);
}
