#include "image/picture_loader.h"

#include <optional>
#include <vector>

#include "base/exit_codes.h"
#include "base/fatal_stop.h"
#include "base/settings.h"
#include "image/far_block.h"
#include "image/image_store.h"
#include "image/panel_scale.h"
#include "image/picture_file.h"
#include "image/resample.h"
#include "platform/terminal.h"

namespace {

// Exit codes by format: a picture that cannot be opened is the same failure in every format;
// what a format refuses keeps that format's own code.
int ExitCodeFor(PictureFormat format, PictureProblem problem) {
    if (problem == PictureProblem::CannotOpen || problem == PictureProblem::IsDirectory)
        return kExitPictureUnreadable;
    return format == PictureFormat::Gif ? kExitGifRefused : kExitStartUp;
}

[[noreturn]] void Refuse(PictureFormat format, const PictureStatus& status,
                         const std::string& path) {
    // The interlacing message refers the user to the guide: it stays until a key is pressed.
    FatalStop(NamedMessage(status, path), ExitCodeFor(format, status.problem),
              status.problem == PictureProblem::Interlaced);
}

// The source rows as they come, resampled to the working width and stored by the vertical rule.
struct RowOutput {
    const int32_t* column = nullptr;
    bool sameWidth = false;
    uint8_t* row = nullptr;  // W pixels, blue, green, red
    int32_t width = 0;
    VerticalRule rule;
};

void StoreRow(void* context, const uint8_t* source, int32_t r) {
    RowOutput& out = *static_cast<RowOutput*>(context);
    const uint8_t* row = source;
    if (!out.sameWidth) {
        PickColumns(source, out.column, out.width, out.row);
        row = out.row;
    }
    StoreSourceRow(out.rule, row, r);
}

// Every row of the open decoder, resampled to the working size, into picture `image`'s slot.
PictureStatus StoreRows(PictureDecoder& decoder, int image) {
    const int32_t width = settings.workWidth;
    FarBlock outputRow(3 * static_cast<size_t>(width));
    FarBlock columns(sizeof(int32_t) * static_cast<size_t>(width));
    FillColumnTable(columns.as<int32_t>(), HorizontalStep(decoder.width, width), decoder.width,
                    width);
    RowOutput output;
    output.column = columns.as<int32_t>();
    output.sameWidth = decoder.width == width;
    output.row = outputRow.bytes();
    output.width = width;
    output.rule = MakeVerticalRule(decoder.height, image, decoder.bottomUp);
    return decoder.ReadRows(StoreRow, &output);
}

// The working size from the left picture, the panel scale and the store.
void FixWorkingSize(PictureFormat format, const std::string& path, int32_t sourceWidth,
                    int32_t sourceHeight) {
    if (!TakeWorkingSize(sourceWidth, sourceHeight)) {
        Refuse(
            format,
            PictureFailure(PictureProblem::TooLarge,
                           "%s is too large: a working image has at most 32767 pixels a side!\n"),
            path);
    }
    SetPanelScaleForPanels();
    AllocateImageStore();
    platform::TextPrint("Loading left image...\n");
}

void Load(const std::string& path, int image, std::optional<PictureFormat> fixed) {
    std::vector<uint8_t> bytes;
    bool readFailed = false;
    PictureStatus status = ReadPictureFile(path, bytes, readFailed);
    const PictureFormat format = fixed ? *fixed : PictureFormatOf(bytes.data(), bytes.size(), path);
    if (!status.ok()) Refuse(format, status, path);
    const bool whole = format == PictureFormat::Png || format == PictureFormat::Jpeg;
    // The libraries would patch a short file up; one that could not be read is refused as such.
    if (readFailed && whole)
        Refuse(format,
               PictureFailure(PictureProblem::Undecodable,
                              "%s cannot be loaded: the file cannot be read!\n"),
               path);
    std::unique_ptr<PictureDecoder> decoder = MakePictureDecoder(format);
    status = decoder->Open(bytes.data(), bytes.size());
    // A picture decoded whole no longer needs its file's bytes: they go before the store takes
    // its memory.
    if (whole) bytes = std::vector<uint8_t>();
    if (!status.ok()) Refuse(format, status, path);
    if (image == 1) FixWorkingSize(format, path, decoder->width, decoder->height);

    status = StoreRows(*decoder, image);
    if (!status.ok()) Refuse(format, status, path);
}

}  // namespace

void LoadPicture(const std::string& path, int image) {
    Load(path, image, std::nullopt);
}

void LoadPicture(const std::string& path, int image, PictureFormat format) {
    Load(path, image, format);
}

bool ReplacePicture(const std::string& path, int image, std::string& message) {
    auto refuse = [&](const PictureStatus& status) {
        message = NamedMessage(status, path);
        return false;
    };
    std::vector<uint8_t> bytes;
    bool readFailed = false;
    PictureStatus status = ReadPictureFile(path, bytes, readFailed);
    if (!status.ok()) return refuse(status);
    const PictureFormat format = PictureFormatOf(bytes.data(), bytes.size(), path);
    const bool whole = format == PictureFormat::Png || format == PictureFormat::Jpeg;
    if (readFailed && whole)
        return refuse(PictureFailure(PictureProblem::Undecodable,
                                     "%s cannot be loaded: the file cannot be read!\n"));
    std::unique_ptr<PictureDecoder> decoder = MakePictureDecoder(format);
    status = decoder->Open(bytes.data(), bytes.size());
    if (!status.ok()) return refuse(status);
    if (!whole) {
        // The rows are read once without keeping them: a file damaged on the way changes
        // nothing of the picture it was to replace.
        status = decoder->ReadRows([](void*, const uint8_t*, int32_t) {}, nullptr);
        if (!status.ok()) return refuse(status);
        decoder = MakePictureDecoder(format);
        status = decoder->Open(bytes.data(), bytes.size());
        if (!status.ok()) return refuse(status);
    }
    status = StoreRows(*decoder, image);
    return status.ok() || refuse(status);
}
