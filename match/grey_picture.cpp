/*
 * Turns colour pixels, from a caller's buffer or from the picture store, into one grey byte each
 * through GreyOf.
 */
#include "match/grey_picture.h"

#include "base/settings.h"
#include "image/image_store.h"

GreyPicture GreyFromBgr(const uint8_t* bgr, int width, int height) {
    GreyPicture out;
    out.width = width;
    out.height = height;
    // Widened before multiplying, so the pixel count is not computed in int.
    out.pixels.resize(static_cast<size_t>(width) * height);
    for (size_t k = 0; k < out.pixels.size(); ++k)
        out.pixels[k] = GreyOf(bgr[3 * k], bgr[3 * k + 1], bgr[3 * k + 2]);
    return out;
}

GreyPicture GreyFromStore(int slot) {
    const int w = settings.workWidth, h = settings.workHeight;
    GreyPicture out;
    out.width = w;
    out.height = h;
    out.pixels.resize(static_cast<size_t>(w) * h);
    std::vector<uint8_t> row(3 * static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        // Slots lie below one another in the store, each workHeight rows tall: with h = 480, row 5
        // of slot 1 is row 485.
        ReadRgbRow(row.data(), 0, slot * h + y, w);
        for (int x = 0; x < w; ++x)
            out.pixels[static_cast<size_t>(y) * w + x] =
                GreyOf(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
    }
    return out;
}
