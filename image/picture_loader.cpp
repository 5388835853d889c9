#include "image/picture_loader.h"

#include <cstring>
#include <type_traits>

#include "base/exit_codes.h"
#include "base/fatal_stop.h"
#include "base/settings.h"
#include "image/far_block.h"
#include "image/gif_decoder.h"
#include "image/image_store.h"
#include "image/panel_scale.h"
#include "image/resample.h"
#include "image/tga_decoder.h"
#include "platform/terminal.h"

namespace {

// Exit codes by format: a picture that cannot be opened is the same failure in both; what the
// formats refuse keeps each format's own code.
struct ExitRule {
    PictureProblem problem;
    int tga;
    int gif;
};

constexpr ExitRule kExitRules[] = {
    {PictureProblem::CannotOpen, kExitPictureUnreadable, kExitPictureUnreadable},
    {PictureProblem::IsDirectory, kExitPictureUnreadable, kExitPictureUnreadable},
};

int ExitCodeFor(PictureFormat format, PictureProblem problem) {
    for (const ExitRule& rule : kExitRules)
        if (rule.problem == problem) return format == PictureFormat::Tga ? rule.tga : rule.gif;
    return format == PictureFormat::Tga ? kExitStartUp : kExitGifRefused;
}

[[noreturn]] void Refuse(PictureFormat format, const PictureStatus& status) {
    // The interlacing message refers the user to the guide: it stays until a key is pressed.
    FatalStop(status.message, ExitCodeFor(format, status.problem),
              status.problem == PictureProblem::Interlaced);
}

// The source rows as they come, resampled to the working width and stored by the vertical rule.
struct RowOutput {
    const int32_t* column = nullptr;
    bool sameWidth = false;
    uint8_t* row = nullptr;  // W pixels, blue, green, red, and one spare byte
    int32_t width = 0;
    VerticalRule rule;
    const uint8_t (*colour)[4] = nullptr;  // GIF: the colour table
};

void StoreTrueColourRow(void* context, const uint8_t* source, int32_t r) {
    RowOutput& out = *static_cast<RowOutput*>(context);
    const uint8_t* row = source;
    if (!out.sameWidth) {
        PickColumns(source, out.column, out.width, out.row);
        row = out.row;
    }
    StoreSourceRow(out.rule, row, r);
}

void StoreIndexedRow(void* context, const uint8_t* indices, int32_t r) {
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

// The working size from the left picture, the panel scale and the store.
void FixWorkingSize(PictureFormat format, const std::string& path, int32_t sourceWidth,
                    int32_t sourceHeight) {
    if (!TakeWorkingSize(sourceWidth, sourceHeight)) {
        const std::string text =
            "%s is too large: a working image has at most 32767 pixels a side!\n";
        Refuse(format, PictureFailure(PictureProblem::TooLarge, text.c_str(), path));
    }
    SetPanelScaleForPanels();
    AllocateImageStore();
    platform::TextPrint("Loading left image...\n");
}

template <class Decoder>
void Load(Decoder& decoder, PictureFormat format, const std::string& path, int image) {
    PictureStatus status = decoder.Open(path);
    if (!status.ok()) Refuse(format, status);
    if (image == 1) FixWorkingSize(format, path, decoder.width, decoder.height);

    const int32_t width = settings.workWidth;
    FarBlock outputRow(3 * static_cast<size_t>(width) + 1);
    FarBlock columns(sizeof(int32_t) * static_cast<size_t>(width));
    FillColumnTable(columns.as<int32_t>(), HorizontalStep(decoder.width, width), decoder.width,
                    width);
    RowOutput output;
    output.column = columns.as<int32_t>();
    output.sameWidth = decoder.width == width;
    output.row = outputRow.bytes();
    output.width = width;

    if constexpr (std::is_same_v<Decoder, TgaDecoder>) {
        output.rule = MakeVerticalRule(decoder.height, image, decoder.bottomUp);
        status = decoder.ReadRows(StoreTrueColourRow, &output);
    } else {
        output.rule = MakeVerticalRule(decoder.height, image, false);
        output.colour = decoder.colour;
        status = decoder.ReadRows(StoreIndexedRow, &output);
    }
    if (!status.ok()) Refuse(format, status);
}

}  // namespace

void LoadPicture(const std::string& path, int image, PictureFormat format) {
    if (format == PictureFormat::Tga) {
        TgaDecoder decoder;
        Load(decoder, format, path, image);
    } else {
        GifDecoder decoder;
        Load(decoder, format, path, image);
    }
}
