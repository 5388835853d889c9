// PNG through libpng: every colour type and bit depth comes out as 8-bit blue, green, red.
// 16-bit samples keep their high byte and alpha is composited on black, so a transparent
// pixel shows as black, as on the program's own black backgrounds.
#include "image/png_decoder.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

#include "image/declared_size.h"

namespace {

struct PngSource {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    char error[200] = "";
};

void ReadBytes(png_structp png, png_bytep to, png_size_t n) {
    PngSource& s = *static_cast<PngSource*>(png_get_io_ptr(png));
    if (s.size - s.pos < n) png_error(png, "the file ends before the picture does");
    std::memcpy(to, s.data + s.pos, n);
    s.pos += n;
}

void OnError(png_structp png, png_const_charp message) {
    PngSource& s = *static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(s.error, sizeof s.error, "%s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

}  // namespace

PictureStatus PngDecoder::Open(const uint8_t* data, size_t size) {
    width = height = 0;
    bottomUp = false;
    bgr_.clear();
    if (PictureFormatOf(data, size, {}) != PictureFormat::Png) return Refused("not a PNG file");
    PngSource source;
    source.data = data;
    source.size = size;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, OnError, OnWarning);
    if (png == nullptr) return Refused("out of memory");
    png_infop info = png_create_info_struct(png);
    // Every C++ object the decoding touches exists before the jump point, so an error's jump
    // back leaves them whole.
    std::vector<uint8_t> pixels;
    std::vector<png_bytep> rows;
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        const std::string reason = info == nullptr ? "out of memory" : source.error;
        png_destroy_read_struct(&png, &info, nullptr);
        bgr_.clear();
        return Refused(reason);
    }
    png_set_read_fn(png, &source, ReadBytes);
#ifdef TARVIK_FUZZING
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    if (static_cast<int64_t>(w) * h > kMaxPicturePixels) png_error(png, "the picture is too large");
    const int fileBits = png_get_bit_depth(png, info) * png_get_channels(png, info);
    if (!PngCanHold(size, w, h, fileBits))
        png_error(png, "the file is too short for the picture its header declares");
    const int colourType = png_get_color_type(png, info);
    png_set_expand(png);  // palette to RGB, small grey depths to 8 bits, tRNS to alpha
    png_set_strip_16(png);
    if ((colourType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const int channels = png_get_channels(png, info);
    if (png_get_bit_depth(png, info) != 8 || (channels != 3 && channels != 4))
        png_error(png, "an unexpected sample layout");
    const size_t stride = static_cast<size_t>(w) * static_cast<size_t>(channels);
    pixels.resize(stride * h);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels.data() + stride * y;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);

    if (channels == 3) {
        bgr_ = std::move(pixels);
    } else {
        const size_t count = static_cast<size_t>(w) * h;
        bgr_.resize(3 * count);
        const uint8_t* from = pixels.data();
        uint8_t* to = bgr_.data();
        for (size_t i = 0; i < count; ++i, from += 4, to += 3) {
            const unsigned a = from[3];
            for (int c = 0; c < 3; ++c) to[c] = static_cast<uint8_t>((from[c] * a + 127) / 255);
        }
    }
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
    return {};
}
