#include "anim/palette_dither.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kLimit = 24;
// Nearest colours found so far, by exact colour, each slot holding the last one that fell on
// it: (colour << 8 | index), or kEmpty.
constexpr int kCacheBits = 18;
constexpr uint32_t kEmpty = 0xffffffffu;

// The palette's colours in order of green, so that a search can stop once green alone is
// farther than the best found.
struct SortedPalette {
    int count = 0;
    int r[256], g[256], b[256], index[256];
    int startOf[256];  // the first colour whose green is at least this value

    SortedPalette(const uint8_t* rgb, int colours) : count(colours) {
        int order[256];
        for (int k = 0; k < colours; ++k) order[k] = k;
        std::stable_sort(order, order + colours,
                         [&](int a, int c) { return rgb[3 * a + 1] < rgb[3 * c + 1]; });
        for (int k = 0; k < colours; ++k) {
            index[k] = order[k];
            r[k] = rgb[3 * order[k]];
            g[k] = rgb[3 * order[k] + 1];
            b[k] = rgb[3 * order[k] + 2];
        }
        for (int v = 0, k = 0; v < 256; ++v) {
            while (k < colours && g[k] < v) ++k;
            startOf[v] = k;
        }
    }

    // The nearest colour by squared distance; of equally near ones, the first in the palette.
    int Nearest(int red, int green, int blue) const {
        int best = index[0];
        int bestDistance = 1 << 30;
        const auto consider = [&](int k) {
            const int dr = r[k] - red;
            const int dg = g[k] - green;
            const int db = b[k] - blue;
            const int d = dr * dr + dg * dg + db * db;
            if (d < bestDistance || (d == bestDistance && index[k] < best)) {
                bestDistance = d;
                best = index[k];
            }
        };
        const int start = startOf[green];
        for (int k = start; k < count && (g[k] - green) * (g[k] - green) <= bestDistance; ++k)
            consider(k);
        for (int k = start - 1; k >= 0 && (green - g[k]) * (green - g[k]) <= bestDistance; --k)
            consider(k);
        return best;
    }
};

// What a pixel takes of the error diffused to it: three quarters, limited.
int Carried(int sixteenths) {
    return std::clamp(sixteenths * 3 / 64, -kLimit, kLimit);
}

}  // namespace

void DitherToPalette(const uint8_t* bgr, int width, int height, const uint8_t* rgb, int colours,
                     uint8_t* indices) {
    const SortedPalette palette(rgb, colours);
    static thread_local std::vector<uint32_t> found;
    found.assign(size_t{1} << kCacheBits, kEmpty);
    // Errors in sixteenths, red, green, blue, for this row and the next, with a pixel of room on
    // either side.
    static thread_local std::vector<int> here;
    static thread_local std::vector<int> below;
    here.assign(3 * (static_cast<size_t>(width) + 2), 0);
    below.assign(here.size(), 0);
    for (int y = 0; y < height; ++y) {
        const bool back = (y & 1) != 0;
        const int step = back ? -1 : 1;
        std::fill(below.begin(), below.end(), 0);
        const uint8_t* row = bgr + 3 * static_cast<size_t>(width) * y;
        uint8_t* out = indices + static_cast<size_t>(width) * y;
        for (int i = 0; i < width; ++i) {
            const int x = back ? width - 1 - i : i;
            int* e = &here[3 * static_cast<size_t>(x + 1)];
            const int r = std::clamp(row[3 * x + 2] + Carried(e[0]), 0, 255);
            const int g = std::clamp(row[3 * x + 1] + Carried(e[1]), 0, 255);
            const int b = std::clamp(row[3 * x] + Carried(e[2]), 0, 255);
            const uint32_t colour = static_cast<uint32_t>(r << 16 | g << 8 | b);
            uint32_t& slot = found[(colour * 2654435761u) >> (32 - kCacheBits)];
            int k;
            if (slot >> 8 == colour && slot != kEmpty) {
                k = static_cast<int>(slot & 0xff);
            } else {
                k = palette.Nearest(r, g, b);
                slot = colour << 8 | static_cast<uint32_t>(k);
            }
            out[x] = static_cast<uint8_t>(k);
            const int error[3] = {r - rgb[3 * k], g - rgb[3 * k + 1], b - rgb[3 * k + 2]};
            int* ahead = e + 3 * step;
            int* under = &below[3 * static_cast<size_t>(x + 1)];
            for (int c = 0; c < 3; ++c) {
                ahead[c] += 7 * error[c];
                under[c - 3 * step] += 3 * error[c];
                under[c] += 5 * error[c];
                under[c + 3 * step] += error[c];
            }
        }
        std::swap(here, below);
    }
}
