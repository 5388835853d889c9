// The palette module's inside: libimagequant finds each frame's 256 colours.
#include "anim/palette_module.h"

#include <libimagequant.h>
#include <omp.h>

#include <cstdio>
#include <new>
#include <vector>

namespace {

// Fast enough for frames side by side, and within a tenth of a decibel of its slower settings
// on photographs.
constexpr int kSpeed = 5;

void Tell(const char* text, char* reason, int reasonSize) {
    if (reasonSize > 0) std::snprintf(reason, static_cast<size_t>(reasonSize), "%s", text);
}

int MakePalette(const uint8_t* bgr, int width, int height, int step, uint8_t* rgb, int* colours,
                char* reason, int reasonSize) {
    // The caller runs frames side by side; the library's own threads would only crowd them and
    // make a frame depend on how many there were.
    omp_set_num_threads(1);
    const int w = (width + step - 1) / step;
    const int h = (height + step - 1) / step;
    std::vector<liq_color> rgba;
    try {
        rgba.resize(static_cast<size_t>(w) * h);
    } catch (const std::bad_alloc&) {
        Tell("out of memory", reason, reasonSize);
        return 0;
    }
    liq_color* to = rgba.data();
    for (int y = 0; y < height; y += step) {
        const uint8_t* from = bgr + 3 * static_cast<size_t>(width) * y;
        for (int x = 0; x < width; x += step, from += 3 * step)
            *to++ = liq_color{from[2], from[1], from[0], 255};
    }

    int ok = 0;
    liq_attr* attr = liq_attr_create();
    liq_image* image = nullptr;
    liq_result* result = nullptr;
    if (attr != nullptr) image = liq_image_create_rgba(attr, rgba.data(), w, h, 0);
    if (image == nullptr) {
        Tell("out of memory", reason, reasonSize);
    } else if (liq_set_max_colors(attr, 256) != LIQ_OK || liq_set_speed(attr, kSpeed) != LIQ_OK ||
               liq_image_quantize(image, attr, &result) != LIQ_OK) {
        Tell("no palette could be made", reason, reasonSize);
    } else {
        const liq_palette* palette = liq_get_palette(result);
        const int n = palette->count < 256 ? static_cast<int>(palette->count) : 256;
        for (int k = 0; k < n; ++k) {
            rgb[3 * k] = palette->entries[k].r;
            rgb[3 * k + 1] = palette->entries[k].g;
            rgb[3 * k + 2] = palette->entries[k].b;
        }
        *colours = n;
        ok = n > 0;
        if (!ok) Tell("no palette could be made", reason, reasonSize);
    }
    if (result != nullptr) liq_result_destroy(result);
    if (image != nullptr) liq_image_destroy(image);
    if (attr != nullptr) liq_attr_destroy(attr);
    return ok;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const PaletteModuleTable*
tarvik_palette_module() {
    static const PaletteModuleTable table = {MakePalette};
    return &table;
}
