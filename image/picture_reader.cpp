/*
 * Loads a PNG or JPEG in one pass: the signature decides whether the file is taken at all, then it
 * is read whole, decoded, and resampled row by row into the store. Returning false leaves the
 * working size and the store untouched, so another reader can still try the file. Once the
 * signature matches, failures end the run instead.
 */
#include "image/picture_reader.h"

#include <cstdio>
#include <vector>

#include "base/fatal_stop.h"
#include "base/program_end.h"
#include "base/settings.h"
#include "image/decoded_picture.h"
#include "image/image_store.h"
#include "image/panel_scale.h"
#include "image/resample.h"
#include "platform/dos_files.h"
#include "platform/terminal.h"

namespace {

bool ReadWholeFile(std::FILE* file, std::vector<uint8_t>& bytes) {
    uint8_t chunk[1 << 16];
    for (;;) {
        const size_t n = std::fread(chunk, 1, sizeof chunk, file);
        bytes.insert(bytes.end(), chunk, chunk + n);
        // A short count means the end or an error, and ferror tells which. A remainder of exactly
        // 65536 bytes takes a second read, which returns 0.
        if (n < sizeof chunk) return std::ferror(file) == 0;
    }
}

}  // namespace

bool ReadPictureIfKnown(const std::string& path, int image) {
    std::FILE* file = platform::OpenStream(path.c_str(), "rb");
    if (file == nullptr) return false;
    uint8_t head[8] = {};
    const size_t got = std::fread(head, 1, sizeof head, file);
    const PictureKind kind = PictureKindOf(head, got);
    if (kind == PictureKind::None) {
        platform::CloseStream(file);
        return false;
    }
    // The stream already stands past these bytes, so they must open the buffer or the decoder
    // would miss the signature.
    std::vector<uint8_t> bytes(head, head + got);
    const bool read = ReadWholeFile(file, bytes);
    platform::CloseStream(file);

    DecodedPicture picture;
    if (!read)
        picture.reason = "the file cannot be read";
    else if (kind == PictureKind::Png)
        picture = DecodePng(bytes.data(), bytes.size());
    else
        picture = DecodeJpeg(bytes.data(), bytes.size());
    // Assigning an empty vector gives the memory back before the store is allocated; clear() would
    // keep the capacity.
    bytes = std::vector<uint8_t>();
    if (!picture.ok) {
        platform::TextPrintf("%s cannot be loaded: %s!\n", path.c_str(), picture.reason.c_str());
        EndProgram(1);
    }

    const int32_t sourceWidth = picture.width;
    const int32_t sourceHeight = picture.height;
    if (!TakeWorkingSize(sourceWidth, sourceHeight))
        FatalStop(path + " is too large: a working image has at most 32767 pixels a side!\n", 1);
    // This reads the working size from the settings, so it has to follow TakeWorkingSize.
    SetPanelScaleForPanels();
    const int32_t width = settings.workWidth;
    if (image == 1) {
        // Only image 1 allocates the store, so it must be loaded before image 2.
        AllocateImageStore();
        platform::TextPrint("Loading left image...\n");
    }
    std::vector<int32_t> column(static_cast<size_t>(width));
    FillColumnTable(column.data(), HorizontalStep(sourceWidth, width), sourceWidth, width);
    std::vector<uint8_t> resampled(3 * static_cast<size_t>(width));
    VerticalRule rule = MakeVerticalRule(sourceHeight, image, false);
    const size_t stride = 3 * static_cast<size_t>(sourceWidth);
    for (int32_t r = 0; r < sourceHeight; ++r) {
        const uint8_t* source = picture.bgr.data() + stride * static_cast<size_t>(r);
        // With equal widths the decoded row is stored directly, without a copy through the column
        // table.
        if (sourceWidth != width) {
            PickColumns(source, column.data(), width, resampled.data());
            source = resampled.data();
        }
        StoreSourceRow(rule, source, r);
    }
    return true;
}
