#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "anim/gif_lzw_encoder.h"
#include "anim/palette_dither.h"
#include "image/gif_lzw.h"

namespace {

struct Decoded {
    std::vector<uint8_t> indices;
    LzwResult result = LzwResult::Damaged;
};

void KeepRow(void* context, const uint8_t* row, int32_t r) {
    auto* d = static_cast<Decoded*>(context);
    std::copy(row, row + 100, d->indices.begin() + 100 * static_cast<size_t>(r));
}

// The data our encoder wrote, through the program's own GIF decoder, as rows of 100.
Decoded DecodeRows(const std::vector<uint8_t>& data, size_t count) {
    Decoded d;
    d.indices.assign(count, 0xee);
    ByteInput in(data.data() + 1, data.size() - 1);
    static GifBitReader bits;
    bits = GifBitReader{};
    bits.in = &in;
    std::vector<uint16_t> prefix(kLzwTableEntries);
    std::vector<uint8_t> suffix(kLzwTableEntries), stack(kLzwTableEntries), row(100);
    GifRows rows;
    rows.indices = row.data();
    rows.width = 100;
    rows.height = static_cast<int32_t>(count / 100);
    rows.complete = KeepRow;
    rows.context = &d;
    d.result = DecodeLzw(bits, prefix.data(), suffix.data(), stack.data(), rows);
    return d;
}

std::vector<uint8_t> Grey(const std::vector<int>& levels, int width, int height) {
    std::vector<uint8_t> bgr;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bgr.insert(bgr.end(), 3, static_cast<uint8_t>(levels[(x + y) % levels.size()]));
    return bgr;
}

}  // namespace

// Image data decodes back to the indices: strings that grow to the widest codes, noise that
// fills the table again and again, and the sub-blocks of at most 255 bytes ending in an empty
// one.
TEST(GifFrames, LzwDataDecodesToItsIndices) {
    struct Case {
        const char* name;
        size_t count;
        uint8_t (*index)(size_t i);
    } cases[] = {
        {"one row of one index", 100, [](size_t) -> uint8_t { return 7; }},
        {"a million of one index", 1000000, [](size_t) -> uint8_t { return 255; }},
        {"noise", 300000,
         [](size_t i) -> uint8_t { return static_cast<uint8_t>((i * 2654435761u) >> 13); }},
        {"two alternating", 50000, [](size_t i) -> uint8_t { return i % 2 ? 0 : 200; }},
        {"a ramp with steps", 200000, [](size_t i) -> uint8_t { return (i / 37) % 256 & 0xff; }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> indices(c.count);
        for (size_t i = 0; i < c.count; ++i) indices[i] = c.index(i);
        std::vector<uint8_t> data = {0xaa};  // something before, which stays
        AppendGifLzw(indices.data(), indices.size(), data);
        ASSERT_EQ(data[0], 0xaa) << c.name;
        ASSERT_EQ(data[1], 8) << c.name;
        size_t at = 2;
        while (at < data.size() && data[at] != 0) at += 1 + data[at];
        EXPECT_EQ(at, data.size() - 1) << c.name << ": the sub-blocks do not end the data";
        data.erase(data.begin());
        Decoded d = DecodeRows(data, c.count);
        EXPECT_EQ(d.result, LzwResult::EndCode) << c.name;
        EXPECT_TRUE(d.indices == indices) << c.name;
    }
}

// Colours the palette holds come out as themselves; a gradient that it cannot hold keeps its
// tone in the mean of every small block far better than the nearest colour alone; and a frame
// gives the same indices again, on any thread, after any other frame.
TEST(GifFrames, DitheringKeepsToneAndRepeats) {
    const std::vector<uint8_t> palette = {0, 0, 0, 40, 80, 120, 250, 10, 20, 255, 255, 255};
    {
        std::vector<uint8_t> bgr;
        const int order[] = {1, 3, 0, 2, 2, 1, 3, 3, 0};
        for (int k : order)
            bgr.insert(bgr.end(), {palette[3 * k + 2], palette[3 * k + 1], palette[3 * k]});
        std::vector<uint8_t> out(9);
        DitherToPalette(bgr.data(), 3, 3, palette.data(), 4, out.data());
        for (int i = 0; i < 9; ++i) EXPECT_EQ(out[i], order[i]) << "pixel " << i;
    }

    const int w = 256, h = 64;
    std::vector<uint8_t> ramp;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ramp.insert(ramp.end(), 3, static_cast<uint8_t>(x));
    std::vector<uint8_t> greys;
    for (int v : {0, 85, 170, 255}) greys.insert(greys.end(), 3, static_cast<uint8_t>(v));
    std::vector<uint8_t> dithered(w * h);
    DitherToPalette(ramp.data(), w, h, greys.data(), 4, dithered.data());
    const auto blockError = [&](auto level) {
        double sum = 0;
        for (int by = 0; by < h; by += 8)
            for (int bx = 0; bx < w; bx += 8) {
                double mean = 0;
                for (int y = by; y < by + 8; ++y)
                    for (int x = bx; x < bx + 8; ++x) mean += level(x, y) - x;
                sum += std::abs(mean / 64);
            }
        return sum / (w / 8 * h / 8);
    };
    const double withDiffusion = blockError([&](int x, int y) { return 85 * dithered[y * w + x]; });
    const double nearestAlone = blockError([&](int x, int) { return 85 * ((x + 42) / 85); });
    EXPECT_LT(withDiffusion, nearestAlone / 3) << withDiffusion << " against " << nearestAlone;

    std::vector<uint8_t> other = Grey({12, 200, 90}, 50, 40);
    std::vector<uint8_t> scratch(50 * 40), again(w * h);
    DitherToPalette(other.data(), 50, 40, palette.data(), 4, scratch.data());
    std::thread([&] { DitherToPalette(ramp.data(), w, h, greys.data(), 4, again.data()); }).join();
    EXPECT_TRUE(again == dithered);
    DitherToPalette(ramp.data(), w, h, greys.data(), 4, again.data());
    EXPECT_TRUE(again == dithered);
}
