/*
 * Picks a decoder by a file's first bytes or, failing those, its name, and builds it. GIF goes
 * through a wrapper that may try two readers on the same bytes and then forwards rows to the one
 * it kept, so Open must run before ReadRows. Decoders that hold a whole picture share their row
 * hand-out and refusal text here.
 */
#include "image/picture_decoder.h"

#include <cctype>
#include <cstring>

#include "image/gif_decoder.h"
#include "image/giflib_decoder.h"
#include "image/jpeg_decoder.h"
#include "image/png_decoder.h"
#include "image/tga_decoder.h"

namespace {

// The original's reader first, so that every GIF it reads gives the same pixels and every damaged
// one its message. What it refuses only for its colours or its interlacing giflib reads; a file
// giflib cannot read either keeps the original's refusal.
class AnyGifDecoder : public PictureDecoder {
  public:
    PictureStatus Open(const uint8_t* data, size_t size) override {
        auto own = std::make_unique<GifDecoder>();
        PictureStatus status = own->Open(data, size);
        // Kept even when it refused, so that the size copied below has an object to come from.
        chosen_ = std::move(own);
        if (status.problem == PictureProblem::Not256Colours ||
            status.problem == PictureProblem::Interlaced) {
            auto library = std::make_unique<GiflibDecoder>();
            if (library->Open(data, size).ok()) {
                chosen_ = std::move(library);
                status = {};
            }
        }
        // Callers read the size and row order from the wrapper itself, so they are copied from
        // whichever reader was kept.
        width = chosen_->width;
        height = chosen_->height;
        bottomUp = chosen_->bottomUp;
        return status;
    }
    PictureStatus ReadRows(SourceRowFn row, void* context) override {
        return chosen_->ReadRows(row, context);
    }

  private:
    std::unique_ptr<PictureDecoder> chosen_;
};

}  // namespace

bool IsTgaName(const std::string& path) {
    // A path shorter than three characters is taken whole, which keeps the unsigned subtraction
    // from wrapping.
    const size_t start = path.size() >= 3 ? path.size() - 3 : 0;
    std::string last = path.substr(start);
    // The cast matters for bytes above 127: where char is signed they would reach toupper as
    // negative values, which it does not allow.
    for (char& c : last) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return last == "TGA";
}

PictureFormat PictureFormatOf(const uint8_t* bytes, size_t size, const std::string& name) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // The size is tested before the bytes, so a short or empty file is not read past its end and
    // is judged by name.
    if (size >= 8 && std::memcmp(bytes, kPng, 8) == 0) return PictureFormat::Png;
    if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return PictureFormat::Jpeg;
    return IsTgaName(name) ? PictureFormat::Tga : PictureFormat::Gif;
}

std::unique_ptr<PictureDecoder> MakePictureDecoder(PictureFormat format, bool turnAsRecorded) {
    switch (format) {
        case PictureFormat::Tga:
            return std::make_unique<TgaDecoder>();
        case PictureFormat::Gif:
            return std::make_unique<AnyGifDecoder>();
        case PictureFormat::Png:
            return std::make_unique<PngDecoder>();
        case PictureFormat::Jpeg:
            return std::make_unique<JpegDecoder>(turnAsRecorded);
    }
    return nullptr;
}

PictureStatus WholePictureDecoder::ReadRows(SourceRowFn row, void* context) {
    // Rows are packed without padding: at width 100 the stride is 300 and row 2 starts at byte
    // 600.
    const size_t stride = 3 * static_cast<size_t>(width);
    for (int32_t r = 0; r < height; ++r)
        row(context, bgr_.data() + stride * static_cast<size_t>(r), r);
    return {};
}

PictureStatus WholePictureDecoder::Refused(const std::string& reason) {
    // The %s stays in the text for NamedMessage to fill; standing before the reason, it is the one
    // replaced.
    return PictureFailure(PictureProblem::Undecodable, "%s cannot be loaded: " + reason + "!\n");
}
