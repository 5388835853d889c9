/*
 * Converts between packed 0xRRGGBB pixels, stored top row first without padding, and PNG files
 * through libpng's simplified API, with a tight RGB byte buffer in between. Without
 * TARVIK_HAVE_PNG both directions just report failure.
 */
#include "platform/png_file.h"

#include <cstdio>

#ifdef TARVIK_HAVE_PNG
#include <png.h>
#endif

namespace platform {

#ifdef TARVIK_HAVE_PNG

bool WritePng(const std::string& path, const uint32_t* pixels, int width, int height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (size_t i = 0; i < rgb.size() / 3; ++i) {
        // Bits 24 to 31 are dropped: 0xFF123456 is stored as 0x12, 0x34, 0x56.
        rgb[3 * i] = static_cast<uint8_t>(pixels[i] >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(pixels[i]);
    }
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

bool ReadPng(const std::string& path, std::vector<uint32_t>& pixels, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return false;
    // Set after the header read, which fills in the file's own format; PNG_IMAGE_SIZE depends on
    // it.
    image.format = PNG_FORMAT_RGB;
    // The zeroed buffer matters: with no background given, libpng composites transparent pixels
    // onto it, so they come out over black.
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return false;
    }
    // The caller's outputs change only once decoding has succeeded.
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (uint32_t{rgb[3 * i]} << 16) | (uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
    return true;
}

#else

bool WritePng(const std::string&, const uint32_t*, int, int) {
    return false;
}
bool ReadPng(const std::string&, std::vector<uint32_t>&, int&, int&) {
    return false;
}

#endif

}  // namespace platform
