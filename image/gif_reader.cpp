#include "image/gif_reader.h"

#include <cstdint>
#include <cstring>

#include "app/exit_codes.h"
#include "app/program_end.h"
#include "app/settings.h"
#include "image/far_block.h"
#include "image/gif_lzw.h"
#include "image/image_store.h"
#include "image/input_file.h"
#include "image/panel_scale.h"
#include "image/resample.h"
#include "platform/keyboard.h"
#include "platform/terminal.h"

namespace {

constexpr uint8_t kExtensionIntroducer = 0x21;
constexpr uint8_t kImageSeparator = 0x2C;
constexpr uint8_t kHasColourTable = 0x80;
constexpr uint8_t kInterlaced = 0x40;

[[noreturn]] void Stop(const char* format, const std::string& path, int exitCode = kExitGifRefused) {
    platform::TextPrintf(format, path.c_str());
    EndProgram(exitCode);
}

[[noreturn]] void Damaged(const std::string& path) {
    Stop("%s is damaged or incomplete!\n", path);
}

// A colour table of 2^(n+1) entries of red, green, blue. Entries the file does not give stay
// black, so an index beyond a short table reads a defined colour.
void ReadColourTable(InputFile& in, uint8_t flags, uint8_t* table, const std::string& path) {
    size_t entries = size_t{2} << (flags & 0x07);
    std::memset(table, 0, 768);
    if (!in.Read(table, 3 * entries)) Damaged(path);
}

void SkipSubBlocks(InputFile& in, const std::string& path) {
    for (;;) {
        uint8_t length = 0;
        if (!in.ReadByte(length)) Damaged(path);
        if (length == 0) return;
        if (!in.Skip(length)) Damaged(path);
    }
}

// What completing a row needs: the colour table, the resampling and the store.
struct RowOutput {
    uint8_t colour[256][4] = {};  // blue, green, red and a spare byte
    const int32_t* column = nullptr;
    bool sameWidth = false;
    uint8_t* row = nullptr;  // W pixels, blue, green, red, and one spare byte
    int32_t width = 0;
    VerticalRule rule;
};

void CompleteRow(void* context, const uint8_t* indices, int32_t r) {
    RowOutput& out = *static_cast<RowOutput*>(context);
    uint8_t* to = out.row;
    // Four bytes a pixel, each store overlapping the next pixel's; the spare byte takes the
    // last one's fourth.
    if (out.sameWidth) {
        for (int32_t x = 0; x < out.width; ++x, to += 3) std::memcpy(to, out.colour[indices[x]], 4);
    } else {
        for (int32_t x = 0; x < out.width; ++x, to += 3)
            std::memcpy(to, out.colour[indices[out.column[x]]], 4);
    }
    StoreSourceRow(out.rule, out.row, r);
}

}  // namespace

void ReadGif(const std::string& path, int image) {
    InputFile in;
    if (!in.Open(path))
        Stop(in.isDirectory ? "%s is a directory, not a picture!\n" : "Cannot open file %s\n", path,
             kExitPictureUnreadable);

    uint8_t signature[6];
    if (!in.Read(signature, 6) || std::memcmp(signature, "GIF", 3) != 0) {
        in.Close();
        platform::TextPrint("The file you specified is not in the GIF or TGA format!\n");
        EndProgram(kExitGifRefused);
    }

    // The structure as the format defines it: screen descriptor, global table of the size it
    // gives, any extension blocks, then the first image descriptor and its local table.
    uint8_t screen[7];
    if (!in.Read(screen, 7)) Damaged(path);
    uint8_t table[768] = {};
    bool haveTable = false;
    if (screen[4] & kHasColourTable) {
        ReadColourTable(in, screen[4], table, path);
        haveTable = true;
    }
    for (;;) {
        uint8_t introducer = 0;
        if (!in.ReadByte(introducer)) Damaged(path);
        if (introducer == kImageSeparator) break;
        // The trailer, or anything else, before an image: the file holds no picture.
        if (introducer != kExtensionIntroducer) Damaged(path);
        if (!in.Skip(1)) Damaged(path);  // the extension's label
        SkipSubBlocks(in, path);
    }
    uint8_t descriptor[9];
    if (!in.Read(descriptor, 9)) Damaged(path);
    const int32_t sourceWidth = descriptor[4] | descriptor[5] << 8;
    const int32_t sourceHeight = descriptor[6] | descriptor[7] << 8;
    const uint8_t flags = descriptor[8];
    if (flags & kInterlaced) {
        platform::TextPrint("Interlaced GIF images are not supported!\n");
        platform::TextPrint("Please read TARVIK.DOC for more information.\n");
        platform::ReadKey();
        EndProgram(kExitGifRefused);
    }
    if (flags & kHasColourTable) {
        ReadColourTable(in, flags, table, path);
        haveTable = true;
    }
    uint8_t minimumCodeSize = 0;
    if (!in.ReadByte(minimumCodeSize)) Damaged(path);
    if (minimumCodeSize != 8) {
        in.Close();
        platform::TextPrint("GIF files must be 256 colors!\n");
        EndProgram(kExitGifRefused);
    }
    if (!haveTable) Stop("%s has no color table!\n", path);
    if (sourceWidth == 0 || sourceHeight == 0) Stop("%s has no pixels!\n", path);

    if (image == 1) {
        TakeWorkingSize(sourceWidth, sourceHeight, path.c_str(), kExitGifRefused);
        SetPanelScaleForPanels();
    }
    const int32_t width = settings.workWidth;
    const int32_t step = HorizontalStep(sourceWidth, width);
    if (image == 1) {
        AllocateImageStore();
        platform::TextPrint("Loading left image...\n");
    }

    FarBlock prefix(sizeof(uint16_t) * kLzwTableEntries);
    FarBlock suffix(kLzwTableEntries);
    FarBlock stack(kLzwTableEntries);
    FarBlock indices(static_cast<size_t>(sourceWidth));
    FarBlock outputRow(3 * static_cast<size_t>(width) + 1);
    FarBlock columns(sizeof(int32_t) * static_cast<size_t>(width));
    FillColumnTable(columns.as<int32_t>(), step, sourceWidth, width);

    RowOutput output;
    for (int i = 0; i < 256; ++i) {
        const uint8_t* entry = table + 3 * i;
        output.colour[i][0] = entry[2];
        output.colour[i][1] = entry[1];
        output.colour[i][2] = entry[0];
    }
    output.column = columns.as<int32_t>();
    output.sameWidth = sourceWidth == width;
    output.row = outputRow.bytes();
    output.width = width;
    output.rule = MakeVerticalRule(sourceHeight, image, false);

    GifRows rows;
    rows.indices = indices.bytes();
    rows.width = sourceWidth;
    rows.height = sourceHeight;
    rows.complete = CompleteRow;
    rows.context = &output;

    GifBitReader bits;
    bits.in = &in;
    LzwResult result = DecodeLzw(bits, prefix.as<uint16_t>(), suffix.bytes(), stack.bytes(), rows);
    // Data that stops short of its end code is accepted once every row is there; a picture
    // that ends early, by either way, is not.
    if (result == LzwResult::Damaged || rows.row < sourceHeight) Damaged(path);
    in.Close();
}
