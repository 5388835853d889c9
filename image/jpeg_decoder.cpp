// JPEG through libjpeg-turbo: baseline and progressive, grey or YCbCr, decoded straight to
// blue, green, red. CMYK pictures are refused, and so is a file the library had to patch up
// (it ends early or its data is corrupt): the library would fill the gap with grey, and the
// user would never know. A phone's portrait is stored sideways with an EXIF orientation that
// viewers follow; so do we, unless told to keep the picture as stored.
// jpeglib.h wants FILE and size_t declared before it, and jerror.h comes after it.
// clang-format off
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "image/jpeg_decoder.h"

#include <algorithm>
#include <new>
#include <string>

#include "base/out_of_memory.h"
#include "image/declared_size.h"
#include "image/exif_orientation.h"

namespace {

constexpr int64_t kLibraryTables = int64_t{32} << 20;
constexpr size_t kFirstReserve = size_t{64} << 20;

struct JpegErrors {
    jpeg_error_mgr base{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = "";
    bool patched = false;
};

void OnError(j_common_ptr info) {
    JpegErrors& e = *reinterpret_cast<JpegErrors*>(info->err);
    info->err->format_message(info, e.message);
    std::longjmp(e.jump, 1);
}

void OnMessage(j_common_ptr info, int level) {
    // Level -1 is a warning about the data; extraneous bytes before a marker harm no pixel.
    if (level != -1 || info->err->msg_code == JWRN_EXTRANEOUS_DATA) return;
    JpegErrors& e = *reinterpret_cast<JpegErrors*>(info->err);
    if (!e.patched) info->err->format_message(info, e.message);
    e.patched = true;
}

void Silent(j_common_ptr) {}

// Room for `bytes` of rows, or false when memory has none: the program's handler would end the
// run at once, before the decoder could tell a damaged file from a picture too large.
bool TryGrow(std::vector<uint8_t>& rows, size_t bytes) {
    if (bytes > rows.capacity()) {
        const std::new_handler kept = std::set_new_handler(nullptr);
        bool room = true;
        try {
            rows.reserve(std::max(bytes, 2 * rows.capacity()));
        } catch (const std::bad_alloc&) {
            try {
                rows.reserve(bytes);
            } catch (const std::bad_alloc&) {
                room = false;
            }
        }
        std::set_new_handler(kept);
        if (!room) return false;
    }
    rows.resize(bytes);
    return true;
}

}  // namespace

PictureStatus JpegDecoder::Open(const uint8_t* data, size_t size) {
    width = height = 0;
    bottomUp = false;
    bgr_.clear();
    if (PictureFormatOf(data, size, {}) != PictureFormat::Jpeg) return Refused("not a JPEG file");
    jpeg_decompress_struct info{};
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.emit_message = OnMessage;
    errors.base.output_message = Silent;
    // Every C++ object the decoding touches exists before the jump point.
    std::vector<uint8_t> pixels;
    if (setjmp(errors.jump)) {
        // An arithmetic-coded picture is taken at its header's word until memory runs out (see
        // below); a damaged one most likely declares what cannot be held.
        const bool unheld = info.arith_code && errors.base.msg_code == JERR_OUT_OF_MEMORY;
        jpeg_destroy_decompress(&info);
        if (unheld)
            return Refused(std::string("damaged, or too large to hold (") + errors.message + ")");
        return Refused(errors.message);
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&info);
        return Refused("CMYK JPEG pictures are not supported");
    }
    if (static_cast<int64_t>(info.image_width) * info.image_height > kMaxPicturePixels) {
        jpeg_destroy_decompress(&info);
        return Refused("the picture is too large");
    }
    const int64_t declared = static_cast<int64_t>(info.image_width) * info.image_height;
    // A progressive picture is held whole as coefficients before its first row comes out: its
    // size must be one the file's bytes can fill. The library's own limit holds it to that
    // too (six bytes of coefficients a pixel for three full-size components, and room for its
    // tables).
    if (info.progressive_mode &&
        !JpegProgressiveCanHold(size, declared, info.arith_code != FALSE)) {
        jpeg_destroy_decompress(&info);
        return Refused("the file is too short for the picture its header declares");
    }
    info.mem->max_memory_to_use = static_cast<long>(8 * declared + kLibraryTables);
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    const size_t stride = 3 * static_cast<size_t>(info.output_width);
    // The rows take memory as the data gives them: a short file ends, as damaged, at the row
    // where its data does. Arithmetic coding goes on past the end of its data as though every
    // further byte were zero, without a word: a real flat picture ends so too (libjpeg-turbo
    // codes 8000 x 8000 of one colour in 338 bytes), so its size alone tells nothing. Only
    // when memory cannot hold the rest is such a file taken for what it most likely is.
    if (!TryGrow(pixels, std::min(stride * info.output_height, kFirstReserve))) OutOfMemory();
    while (info.output_scanline < info.output_height && !errors.patched) {
        if (!TryGrow(pixels, stride * (info.output_scanline + 1))) {
            const int marker = info.unread_marker;  // a restart marker is data going on
            const bool ended = info.arith_code && marker != 0 && (marker < 0xD0 || marker > 0xD7);
            const std::string row = std::to_string(info.output_scanline + 1);
            const std::string rows = std::to_string(info.output_height);
            jpeg_destroy_decompress(&info);
            if (!ended) OutOfMemory();
            return Refused("damaged or incomplete (its coded data ends before row " + row + " of " +
                           rows + ", and the rest cannot be held)");
        }
        JSAMPROW row = pixels.data() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    if (!errors.patched) jpeg_finish_decompress(&info);
    const bool patched = errors.patched;
    const int32_t outputWidth = static_cast<int32_t>(info.output_width);
    const int32_t outputHeight = static_cast<int32_t>(info.output_height);
    jpeg_destroy_decompress(&info);
    if (patched) return Refused(std::string("damaged or incomplete (") + errors.message + ")");
    bgr_ = std::move(pixels);
    width = outputWidth;
    height = outputHeight;
    if (turn_) ApplyExifOrientation(JpegExifOrientation(data, size), bgr_, width, height);
    return {};
}
