#include "image/gif_decoder.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "image/declared_size.h"
#include "image/far_block.h"
#include "image/gif_lzw.h"

namespace {

constexpr uint8_t kExtensionIntroducer = 0x21;
constexpr uint8_t kImageSeparator = 0x2C;
constexpr uint8_t kHasColourTable = 0x80;
constexpr uint8_t kInterlaced = 0x40;

PictureStatus Damaged() {
    return PictureFailure(PictureProblem::Damaged, "%s is damaged or incomplete!\n");
}

// The rows of palette indexes the LZW decoder completes, handed on as blue, green, red.
struct ColourRows {
    const uint8_t (*colour)[4] = nullptr;
    uint8_t* row = nullptr;  // width pixels and one spare byte
    int32_t width = 0;
    SourceRowFn take = nullptr;
    void* context = nullptr;
};

void LookUpRow(void* context, const uint8_t* indices, int32_t r) {
    ColourRows& out = *static_cast<ColourRows*>(context);
    uint8_t* to = out.row;
    // Four bytes a pixel, each store overlapping the next pixel's; the spare byte takes the
    // last one's fourth.
    for (int32_t x = 0; x < out.width; ++x, to += 3) std::memcpy(to, out.colour[indices[x]], 4);
    out.take(out.context, out.row, r);
}

// A colour table of 2^(n+1) entries of red, green, blue. Entries the file does not give stay
// black, so an index beyond a short table reads a defined colour.
bool ReadColourTable(ByteInput& in, uint8_t flags, uint8_t* table) {
    size_t entries = size_t{2} << (flags & 0x07);
    std::memset(table, 0, 768);
    return in.Read(table, 3 * entries);
}

bool SkipSubBlocks(ByteInput& in) {
    for (;;) {
        uint8_t length = 0;
        if (!in.ReadByte(length)) return false;
        if (length == 0) return true;
        if (!in.Skip(length)) return false;
    }
}

// The original's line, then one that names the file, what is read now, and what it holds.
PictureStatus NeitherFormat(const uint8_t* start, size_t got) {
    std::string bytes;
    for (size_t k = 0; k < got && k < 4; ++k) {
        char hex[4];
        std::snprintf(hex, sizeof hex, k == 0 ? "%02X" : " %02X", start[k]);
        bytes += hex;
    }
    PictureStatus status = PictureFailure(
        PictureProblem::NotGifOrTga, "The file you specified is not in the GIF or TGA format!\n");
    status.message += "%s: not a TGA, GIF, PNG or JPEG picture (" +
                      (got == 0 ? std::string("it is empty") : "it starts with bytes " + bytes) +
                      ")\n";
    return status;
}

}  // namespace

PictureStatus GifDecoder::Open(const uint8_t* data, size_t size) {
    in_ = ByteInput(data, size);
    ByteInput& in = in_;
    uint8_t signature[6] = {};
    size_t got = 0;
    while (got < sizeof signature && in.ReadByte(signature[got])) ++got;
    if (got < sizeof signature || std::memcmp(signature, "GIF", 3) != 0) {
        return NeitherFormat(signature, got);
    }

    // The structure as the format defines it: screen descriptor, global table of the size it
    // gives, any extension blocks, then the first image descriptor and its local table.
    uint8_t screen[7];
    if (!in.Read(screen, 7)) return Damaged();
    uint8_t table[768] = {};
    bool haveTable = false;
    if (screen[4] & kHasColourTable) {
        if (!ReadColourTable(in, screen[4], table)) return Damaged();
        haveTable = true;
    }
    for (;;) {
        uint8_t introducer = 0;
        if (!in.ReadByte(introducer)) return Damaged();
        if (introducer == kImageSeparator) break;
        // The trailer, or anything else, before an image: the file holds no picture.
        if (introducer != kExtensionIntroducer) return Damaged();
        if (!in.Skip(1)) return Damaged();  // the extension's label
        if (!SkipSubBlocks(in)) return Damaged();
    }
    uint8_t descriptor[9];
    if (!in.Read(descriptor, 9)) return Damaged();
    width = descriptor[4] | descriptor[5] << 8;
    height = descriptor[6] | descriptor[7] << 8;
    const uint8_t flags = descriptor[8];
    if (flags & kInterlaced)
        return PictureFailure(PictureProblem::Interlaced,
                              "Interlaced GIF images are not supported!\n"
                              "Please read TARVIK.DOC for more information.\n");
    if (flags & kHasColourTable) {
        if (!ReadColourTable(in, flags, table)) return Damaged();
        haveTable = true;
    }
    uint8_t minimumCodeSize = 0;
    if (!in.ReadByte(minimumCodeSize)) return Damaged();
    if (minimumCodeSize != 8)
        return PictureFailure(PictureProblem::Not256Colours, "GIF files must be 256 colors!\n");
    if (!haveTable)
        return PictureFailure(PictureProblem::NoColourTable, "%s has no color table!\n");
    if (width == 0 || height == 0)
        return PictureFailure(PictureProblem::NoPixels, "%s has no pixels!\n");
    if (!GifCanHold(in.size - in.pos, static_cast<int64_t>(width) * height)) return Damaged();
    for (int i = 0; i < 256; ++i) {
        const uint8_t* entry = table + 3 * i;
        colour_[i][0] = entry[2];
        colour_[i][1] = entry[1];
        colour_[i][2] = entry[0];
        colour_[i][3] = 0;
    }
    return {};
}

PictureStatus GifDecoder::ReadRows(SourceRowFn row, void* context) {
    FarBlock prefix(sizeof(uint16_t) * kLzwTableEntries);
    FarBlock suffix(kLzwTableEntries);
    FarBlock stack(kLzwTableEntries);
    FarBlock indices(static_cast<size_t>(width));
    FarBlock colourRow(3 * static_cast<size_t>(width) + 1);

    ColourRows colours;
    colours.colour = colour_;
    colours.row = colourRow.bytes();
    colours.width = width;
    colours.take = row;
    colours.context = context;
    GifRows rows;
    rows.indices = indices.bytes();
    rows.width = width;
    rows.height = height;
    rows.complete = LookUpRow;
    rows.context = &colours;

    GifBitReader bits;
    bits.in = &in_;
    LzwResult result = DecodeLzw(bits, prefix.as<uint16_t>(), suffix.bytes(), stack.bytes(), rows);
    // Data that stops short of its end code is accepted once every row is there; a picture
    // that ends early, by either way, is not.
    if (result == LzwResult::Damaged || rows.row < height) return Damaged();
    return {};
}
