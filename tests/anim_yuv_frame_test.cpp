#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "anim/yuv_frame.h"

namespace {

struct Rgb {
    int r, g, b;
};

// A frame of w x h given top row first, laid out as its TGA file holds it.
std::vector<uint8_t> BottomUp(const std::vector<Rgb>& topDown, int w, int h) {
    std::vector<uint8_t> bgr(3 * static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb& p = topDown[static_cast<size_t>(y) * w + x];
            uint8_t* to = &bgr[3 * (static_cast<size_t>(h - 1 - y) * w + x)];
            to[0] = static_cast<uint8_t>(p.b);
            to[1] = static_cast<uint8_t>(p.g);
            to[2] = static_cast<uint8_t>(p.r);
        }
    return bgr;
}

std::vector<uint8_t> Convert(const std::vector<Rgb>& topDown, int w, int h) {
    std::vector<uint8_t> yuv(YuvFrameBytes(w, h), 0xAA);
    BgrToYuvFrame(BottomUp(topDown, w, h).data(), w, h, yuv.data());
    return yuv;
}

}  // namespace

// The textbook BT.601 studio-range values of the primaries, white, black and grey (a swap of red
// and blue, full range or the wrong matrix all show), for a frame of one colour.
TEST(YuvFrame, ColoursTakeTheirBt601Values) {
    struct Case {
        const char* name;
        Rgb rgb;
        int y, u, v;
    } cases[] = {
        {"black", {0, 0, 0}, 16, 128, 128},       {"white", {255, 255, 255}, 235, 128, 128},
        {"grey", {128, 128, 128}, 126, 128, 128}, {"red", {255, 0, 0}, 81, 90, 240},
        {"green", {0, 255, 0}, 145, 54, 34},      {"blue", {0, 0, 255}, 41, 240, 110},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> yuv = Convert(std::vector<Rgb>(4, c.rgb), 2, 2);
        ASSERT_EQ(yuv.size(), 6u);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(yuv[i], c.y) << c.name;
        EXPECT_EQ(yuv[4], c.u) << c.name;
        EXPECT_EQ(yuv[5], c.v) << c.name;
    }
}

// Rows come out top first, an odd side gets one more column and row (copies of the last), and
// each chroma sample is the mean of its 2 x 2 block, the padding included.
TEST(YuvFrame, RowsFlipOddSidesRepeatAndChromaIsTheBlockMean) {
    // 3 x 3 greys, each level apart; luma of a grey g is 16 + 219 g / 255.
    std::vector<Rgb> greys;
    for (int i = 0; i < 9; ++i) greys.push_back({i * 30, i * 30, i * 30});
    std::vector<uint8_t> yuv = Convert(greys, 3, 3);
    ASSERT_EQ(yuv.size(), 16u + 4 + 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const int level = 30 * ((y < 3 ? y : 2) * 3 + (x < 3 ? x : 2));
            EXPECT_NEAR(yuv[y * 4 + x], 16 + 219.0 * level / 255, 0.51) << x << "," << y;
        }
    for (int i = 16; i < 24; ++i) EXPECT_EQ(yuv[i], 128) << "grey has no chroma, " << i;

    // 3 x 1: a red pair, then one blue pixel whose block is blue alone; the red pair's block
    // holds the pair twice (its row repeated).
    yuv = Convert({{255, 0, 0}, {255, 0, 0}, {0, 0, 255}}, 3, 1);
    ASSERT_EQ(yuv.size(), 8u + 2 + 2);
    EXPECT_EQ((std::vector<int>{yuv[8], yuv[9], yuv[10], yuv[11]}),
              (std::vector<int>{90, 240, 240, 110}));
    // A block of red, green, blue and white: the mean of their chroma.
    yuv = Convert({{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}}, 2, 2);
    EXPECT_NEAR(yuv[4], (90 + 54 + 240 + 128) / 4.0, 1.0);
    EXPECT_NEAR(yuv[5], (240 + 34 + 110 + 128) / 4.0, 1.0);
    EXPECT_EQ((std::vector<int>{yuv[0], yuv[1], yuv[2], yuv[3]}),
              (std::vector<int>{81, 145, 41, 235}));
}
