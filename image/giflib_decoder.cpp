#include "image/giflib_decoder.h"

#include <gif_lib.h>

#include <cstring>
#include <string>

#include "image/byte_input.h"
#include "image/declared_size.h"

namespace {

int ReadBytes(GifFileType* gif, GifByteType* to, int n) {
    auto* in = static_cast<ByteInput*>(gif->UserData);
    const size_t left = in->size - in->pos;
    const size_t count = n < 0 ? 0 : static_cast<size_t>(n) < left ? static_cast<size_t>(n) : left;
    in->Read(to, count);
    return static_cast<int>(count);
}

struct GifFile {
    GifFileType* gif = nullptr;
    ~GifFile() {
        int error = 0;
        if (gif != nullptr) DGifCloseFile(gif, &error);
    }
};

// giflib's words for an error; it has none for some codes.
std::string Reason(int code) {
    const char* text = GifErrorString(code);
    return text != nullptr ? text : "giflib error " + std::to_string(code);
}

// The rows of an interlaced image in the order the file holds them: every eighth from 0, every
// eighth from 4, every fourth from 2, every second from 1.
int InterlacedRow(int k, int height) {
    static const int kStart[4] = {0, 4, 2, 1};
    static const int kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        const int rows =
            height > kStart[pass] ? (height - kStart[pass] + kStep[pass] - 1) / kStep[pass] : 0;
        if (k < rows) return kStart[pass] + k * kStep[pass];
        k -= rows;
    }
    return -1;
}

}  // namespace

PictureStatus GiflibDecoder::Open(const uint8_t* data, size_t size) {
    width = height = 0;
    bottomUp = false;
    bgr_.clear();
    ByteInput in(data, size);
    int error = 0;
    GifFile file;
    file.gif = DGifOpen(&in, ReadBytes, &error);
    if (file.gif == nullptr) return Refused(Reason(error));
    GifFileType* gif = file.gif;
    // A transparent index, from the graphics control block before the image, is shown black,
    // as the alpha of a PNG is composited on black.
    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return Refused(Reason(gif->Error));
        if (type == TERMINATE_RECORD_TYPE) return Refused("the file holds no image");
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
                return Refused(Reason(gif->Error));
            if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
                GraphicsControlBlock control{};
                if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                    transparent = control.TransparentColor;
            }
            while (block != nullptr)
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                    return Refused(Reason(gif->Error));
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR) return Refused(Reason(gif->Error));
        break;
    }
    const GifImageDesc& image = gif->Image;
    const ColorMapObject* map = image.ColorMap != nullptr ? image.ColorMap : gif->SColorMap;
    if (map == nullptr) return Refused("it has no color table");
    if (image.Width <= 0 || image.Height <= 0) return Refused("it has no pixels");
    // Codes of fewer bits than the original reader's 9, down to 3: the same bytes hold at most
    // three times the codes.
    const size_t dataBytes = in.size - in.pos;
    if (!GifCanHold(3 * dataBytes, int64_t{image.Width} * image.Height))
        return Refused("the file is too short for the picture its header declares");
    // The image on its screen, as viewers show the first frame; one that does not fit the
    // screen it claims, or whose screen its bytes could never fill, is taken alone.
    const bool fits = image.Left >= 0 && image.Top >= 0 &&
                      image.Left + image.Width <= gif->SWidth &&
                      image.Top + image.Height <= gif->SHeight &&
                      GifCanHold(3 * dataBytes, int64_t{gif->SWidth} * gif->SHeight);
    const int left = fits ? image.Left : 0;
    const int top = fits ? image.Top : 0;
    width = fits ? gif->SWidth : image.Width;
    height = fits ? gif->SHeight : image.Height;
    if (static_cast<int64_t>(width) * height > kMaxPicturePixels) {
        width = height = 0;
        return Refused("the picture is too large");
    }
    uint8_t colour[256][3] = {};
    for (int i = 0; i < map->ColorCount && i < 256; ++i) {
        if (i == transparent) continue;
        colour[i][0] = map->Colors[i].Blue;
        colour[i][1] = map->Colors[i].Green;
        colour[i][2] = map->Colors[i].Red;
    }
    const size_t stride = 3 * static_cast<size_t>(width);
    bgr_.assign(stride * static_cast<size_t>(height), 0);
    std::vector<GifPixelType> line(static_cast<size_t>(image.Width));
    for (int k = 0; k < image.Height; ++k) {
        if (DGifGetLine(gif, line.data(), image.Width) == GIF_ERROR) {
            width = height = 0;
            bgr_.clear();
            return Refused(Reason(gif->Error));
        }
        const int y = image.Interlace ? InterlacedRow(k, image.Height) : k;
        uint8_t* to = bgr_.data() + stride * static_cast<size_t>(top + y) + 3 * left;
        for (int x = 0; x < image.Width; ++x, to += 3) std::memcpy(to, colour[line[x]], 3);
    }
    return {};
}
