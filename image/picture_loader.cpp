#include "image/picture_loader.h"

#include <cstdio>
#include <cstring>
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

// The before picture's own size, which the after picture is held against.
int32_t beforeWidth = 0;
int32_t beforeHeight = 0;

// Where the after picture goes: all of the working size, stretched as the original did; or, with
// /FIT when its aspect ratio is not the before picture's, letterboxed with black bars. Either
// way `notice` gets the line that says so, printed once the picture has loaded.
Letterbox AfterPictureBox(const std::string& path, int32_t width, int32_t height,
                          std::string& notice) {
    const int32_t w = settings.workWidth, h = settings.workHeight;
    Letterbox box{0, 0, w, h};
    if (beforeWidth <= 0 || !AspectsDiffer(beforeWidth, beforeHeight, width, height)) return box;
    char line[600];
    if (settings.fitPicture == 0) {
        std::snprintf(line, sizeof line,
                      "%s (%dx%d) is not in the before picture's proportions (%dx%d): it is "
                      "stretched to fit (/FIT letterboxes it).",
                      path.c_str(), width, height, beforeWidth, beforeHeight);
        notice = line;
        return box;
    }
    box = FitInto(w, h, beforeWidth, beforeHeight, width, height);
    std::snprintf(line, sizeof line,
                  "%s (%dx%d) is not in the before picture's proportions (%dx%d): it is "
                  "letterboxed into %dx%d at (%d, %d).",
                  path.c_str(), width, height, beforeWidth, beforeHeight, box.width, box.height,
                  box.left, box.top);
    notice = line;
    // The bars are black.
    FarBlock black(3 * static_cast<size_t>(w));
    std::memset(black.bytes(), 0, 3 * static_cast<size_t>(w));
    for (int32_t r = 0; r < h; ++r) WriteRgbRow(black.bytes(), 0, h + r, w);
    return box;
}

// Every row of the open decoder, resampled into `box` of picture `image`'s slot.
PictureStatus StoreRows(PictureDecoder& decoder, int image, const Letterbox& box) {
    const int32_t width = box.width;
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
    output.rule.width = box.width;
    output.rule.height = box.height;
    output.rule.left = box.left;
    output.rule.top = box.top;
    output.rule.slotHeight = settings.workHeight;
    return decoder.ReadRows(StoreRow, &output);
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
    std::unique_ptr<PictureDecoder> decoder = MakePictureDecoder(format, settings.noExif == 0);
    status = decoder->Open(bytes.data(), bytes.size());
    // A picture decoded whole no longer needs its file's bytes: they go before the store takes
    // its memory.
    if (whole) bytes = std::vector<uint8_t>();
    if (!status.ok()) Refuse(format, status, path);
    if (image == 1) {
        FixWorkingSize(format, path, decoder->width, decoder->height);
        beforeWidth = decoder->width;
        beforeHeight = decoder->height;
    }
    Letterbox box{0, 0, settings.workWidth, settings.workHeight};
    std::string notice;
    if (image == 2) box = AfterPictureBox(path, decoder->width, decoder->height, notice);

    status = StoreRows(*decoder, image, box);
    if (!status.ok()) Refuse(format, status, path);
    if (!notice.empty()) platform::ErrorLine(notice.c_str());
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
    // The after picture keeps the before picture's proportions as at start-up.
    Letterbox box{0, 0, settings.workWidth, settings.workHeight};
    std::string notice;
    if (image == 2) box = AfterPictureBox(path, decoder->width, decoder->height, notice);
    status = StoreRows(*decoder, image, box);
    if (!notice.empty()) platform::ErrorLine(notice.c_str());
    return status.ok() || refuse(status);
}
