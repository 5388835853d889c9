#include "image/exif_orientation.h"

#include <cstring>

namespace {

constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kShortType = 3;
constexpr size_t kTiffHeaderBytes = 8;
constexpr size_t kEntryBytes = 12;

// A TIFF block's numbers, in the byte order its header names.
struct Tiff {
    const uint8_t* data = nullptr;
    size_t size = 0;
    bool bigEndian = false;

    bool U16(size_t at, uint16_t& v) const {
        if (at > size || size - at < 2) return false;
        v = bigEndian ? static_cast<uint16_t>(data[at] << 8 | data[at + 1])
                      : static_cast<uint16_t>(data[at] | data[at + 1] << 8);
        return true;
    }
    bool U32(size_t at, uint32_t& v) const {
        uint16_t a = 0, b = 0;
        if (!U16(at, a) || !U16(at + 2, b)) return false;
        v = bigEndian ? (uint32_t{a} << 16 | b) : (uint32_t{b} << 16 | a);
        return true;
    }
};

// The orientation tag of the first image directory of a TIFF block, 0 when there is none.
int TiffOrientation(const uint8_t* data, size_t size) {
    if (size < kTiffHeaderBytes) return 0;
    Tiff t{data, size, false};
    if (std::memcmp(data, "MM\0*", 4) == 0) {
        t.bigEndian = true;
    } else if (std::memcmp(data, "II*\0", 4) != 0) {
        return 0;
    }
    uint32_t directory = 0;
    uint16_t entries = 0;
    if (!t.U32(4, directory) || !t.U16(directory, entries)) return 0;
    for (uint32_t i = 0; i < entries; ++i) {
        const size_t at = size_t{directory} + 2 + kEntryBytes * i;
        uint16_t tag = 0, type = 0, value = 0;
        uint32_t count = 0;
        if (!t.U16(at, tag) || !t.U16(at + 2, type) || !t.U32(at + 4, count) ||
            !t.U16(at + 8, value))
            return 0;
        if (tag != kOrientationTag) continue;
        return type == kShortType && count == 1 ? value : 0;
    }
    return 0;
}

}  // namespace

int JpegExifOrientation(const uint8_t* data, size_t size) {
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return 1;
    // The marker segments before the image data; EXIF is an APP1 segment among them.
    size_t at = 2;
    while (at + 4 <= size) {
        if (data[at] != 0xFF) return 1;
        const uint8_t marker = data[at + 1];
        if (marker == 0xFF) {  // fill bytes before a marker
            ++at;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return 1;  // the image data, or the end
        const size_t length = size_t{data[at + 2]} << 8 | data[at + 3];
        if (length < 2 || size - (at + 2) < length) return 1;
        const uint8_t* body = data + at + 4;
        const size_t bodySize = length - 2;
        if (marker == 0xE1 && bodySize >= 6 && std::memcmp(body, "Exif\0\0", 6) == 0) {
            const int orientation = TiffOrientation(body + 6, bodySize - 6);
            return orientation >= 1 && orientation <= 8 ? orientation : 1;
        }
        at += 2 + length;
    }
    return 1;
}

void ApplyExifOrientation(int orientation, std::vector<uint8_t>& bgr, int32_t& width,
                          int32_t& height) {
    if (orientation < 2 || orientation > 8) return;
    const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    const bool swaps = orientation >= 5;
    const size_t ow = swaps ? h : w, oh = swaps ? w : h;
    std::vector<uint8_t> out(bgr.size());
    for (size_t y = 0; y < oh; ++y) {
        for (size_t x = 0; x < ow; ++x) {
            // The stored pixel that shows at (x, y).
            size_t sx = x, sy = y;
            switch (orientation) {
                case 2:
                    sx = w - 1 - x;
                    break;  // mirrored left to right
                case 3:
                    sx = w - 1 - x;
                    sy = h - 1 - y;
                    break;  // turned half round
                case 4:
                    sy = h - 1 - y;
                    break;  // mirrored top to bottom
                case 5:
                    sx = y;
                    sy = x;
                    break;  // mirrored on the diagonal
                case 6:
                    sx = y;
                    sy = h - 1 - x;
                    break;  // turned clockwise to show
                case 7:
                    sx = w - 1 - y;
                    sy = h - 1 - x;
                    break;  // the other diagonal
                case 8:
                    sx = w - 1 - y;
                    sy = x;
                    break;  // turned anticlockwise to show
            }
            std::memcpy(out.data() + 3 * (y * ow + x), bgr.data() + 3 * (sy * w + sx), 3);
        }
    }
    bgr.swap(out);
    width = static_cast<int32_t>(ow);
    height = static_cast<int32_t>(oh);
}
