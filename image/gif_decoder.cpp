#include "image/gif_decoder.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "image/far_block.h"
#include "image/gif_lzw.h"

namespace {

constexpr uint8_t kExtensionIntroducer = 0x21;
constexpr uint8_t kImageSeparator = 0x2C;
constexpr uint8_t kHasColourTable = 0x80;
constexpr uint8_t kInterlaced = 0x40;

PictureStatus Damaged(const std::string& path) {
    return PictureFailure(PictureProblem::Damaged, "%s is damaged or incomplete!\n", path);
}

// A colour table of 2^(n+1) entries of red, green, blue. Entries the file does not give stay
// black, so an index beyond a short table reads a defined colour.
bool ReadColourTable(InputFile& in, uint8_t flags, uint8_t* table) {
    size_t entries = size_t{2} << (flags & 0x07);
    std::memset(table, 0, 768);
    return in.Read(table, 3 * entries);
}

bool SkipSubBlocks(InputFile& in) {
    for (;;) {
        uint8_t length = 0;
        if (!in.ReadByte(length)) return false;
        if (length == 0) return true;
        if (!in.Skip(length)) return false;
    }
}

// The original's line, then one that names the file, what is read now, and what it holds.
PictureStatus NeitherFormat(const std::string& path, const uint8_t* start, size_t got) {
    std::string bytes;
    for (size_t k = 0; k < got && k < 4; ++k) {
        char hex[4];
        std::snprintf(hex, sizeof hex, k == 0 ? "%02X" : " %02X", start[k]);
        bytes += hex;
    }
    PictureStatus status = PictureFailure(
        PictureProblem::NotGifOrTga, "The file you specified is not in the GIF or TGA format!\n");
    status.message += path + ": not a TGA, GIF, PNG or JPEG picture (" +
                      (got == 0 ? std::string("it is empty") : "it starts with bytes " + bytes) +
                      ")\n";
    return status;
}

}  // namespace

PictureStatus GifDecoder::Open(const std::string& file) {
    path = file;
    if (PictureStatus opened = OpenPictureFile(in, path); !opened.ok()) return opened;
    uint8_t signature[6] = {};
    size_t got = 0;
    while (got < sizeof signature && in.ReadByte(signature[got])) ++got;
    if (got < sizeof signature || std::memcmp(signature, "GIF", 3) != 0) {
        in.Close();
        return NeitherFormat(path, signature, got);
    }

    // The structure as the format defines it: screen descriptor, global table of the size it
    // gives, any extension blocks, then the first image descriptor and its local table.
    uint8_t screen[7];
    if (!in.Read(screen, 7)) return Damaged(path);
    uint8_t table[768] = {};
    bool haveTable = false;
    if (screen[4] & kHasColourTable) {
        if (!ReadColourTable(in, screen[4], table)) return Damaged(path);
        haveTable = true;
    }
    for (;;) {
        uint8_t introducer = 0;
        if (!in.ReadByte(introducer)) return Damaged(path);
        if (introducer == kImageSeparator) break;
        // The trailer, or anything else, before an image: the file holds no picture.
        if (introducer != kExtensionIntroducer) return Damaged(path);
        if (!in.Skip(1)) return Damaged(path);  // the extension's label
        if (!SkipSubBlocks(in)) return Damaged(path);
    }
    uint8_t descriptor[9];
    if (!in.Read(descriptor, 9)) return Damaged(path);
    width = descriptor[4] | descriptor[5] << 8;
    height = descriptor[6] | descriptor[7] << 8;
    const uint8_t flags = descriptor[8];
    if (flags & kInterlaced)
        return PictureFailure(PictureProblem::Interlaced,
                              "Interlaced GIF images are not supported!\n"
                              "Please read TARVIK.DOC for more information.\n");
    if (flags & kHasColourTable) {
        if (!ReadColourTable(in, flags, table)) return Damaged(path);
        haveTable = true;
    }
    uint8_t minimumCodeSize = 0;
    if (!in.ReadByte(minimumCodeSize)) return Damaged(path);
    if (minimumCodeSize != 8) {
        in.Close();
        return PictureFailure(PictureProblem::Not256Colours, "GIF files must be 256 colors!\n");
    }
    if (!haveTable)
        return PictureFailure(PictureProblem::NoColourTable, "%s has no color table!\n", path);
    if (width == 0 || height == 0)
        return PictureFailure(PictureProblem::NoPixels, "%s has no pixels!\n", path);
    for (int i = 0; i < 256; ++i) {
        const uint8_t* entry = table + 3 * i;
        colour[i][0] = entry[2];
        colour[i][1] = entry[1];
        colour[i][2] = entry[0];
        colour[i][3] = 0;
    }
    return {};
}

PictureStatus GifDecoder::ReadRows(SourceRowFn row, void* context) {
    FarBlock prefix(sizeof(uint16_t) * kLzwTableEntries);
    FarBlock suffix(kLzwTableEntries);
    FarBlock stack(kLzwTableEntries);
    FarBlock indices(static_cast<size_t>(width));

    GifRows rows;
    rows.indices = indices.bytes();
    rows.width = width;
    rows.height = height;
    rows.complete = row;
    rows.context = context;

    GifBitReader bits;
    bits.in = &in;
    LzwResult result = DecodeLzw(bits, prefix.as<uint16_t>(), suffix.bytes(), stack.bytes(), rows);
    // Data that stops short of its end code is accepted once every row is there; a picture
    // that ends early, by either way, is not.
    if (result == LzwResult::Damaged || rows.row < height) return Damaged(path);
    in.Close();
    return {};
}
