/*
 * Checks FLI frames byte by byte in memory, then as files read back. The in-memory tests fill two
 * screens, build a frame from the current one with or without a previous one, and look at the
 * chunks behind its header. The file tests pass one header object from creation through each write
 * to the finish, where it supplies the frame count and size. Playback seeks past the 128-byte file
 * header and reads every frame into the same screen, because a delta holds just what changed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "anim/fli_writer.h"
#include "morph_fixture.h"
#include "platform/dos_files.h"

using namespace morphtest;

namespace {

uint32_t Le16(const uint8_t* p) {
    return p[0] | (p[1] << 8);
}
uint32_t Le32(const uint8_t* p) {
    return Le16(p) | (Le16(p + 2) << 16);
}

// Owns both screens and frees them at the end of the scope, also when an ASSERT returns early. A
// copy would free them twice.
struct Screens {
    FliScreen* a = FliAllocScreen();
    FliScreen* b = FliAllocScreen();
    ~Screens() {
        FliFreeScreen(a);
        FliFreeScreen(b);
    }
};

// i / 4 maps 0 to 255 onto the palette's 6-bit range of 0 to 63, four neighbouring entries to a
// level.
void Grey(FliScreen& s) {
    for (int i = 0; i < 256; ++i)
        s.palette[3 * i] = s.palette[3 * i + 1] = s.palette[3 * i + 2] = uint8_t(i / 4);
}

// The buffer starts at full size and is cut to the length FliBuildFrame returns, so tests can hold
// f.size() against the length stored in the frame. A null previous asks for a first frame.
std::vector<uint8_t> Frame(const FliScreen& current, const FliScreen* previous) {
    std::vector<uint8_t> out(kFliFrameBufferBytes);
    out.resize(static_cast<size_t>(FliBuildFrame(out.data(), current, previous)));
    return out;
}

// Offset of the chunk of `type` in a built frame, or 0.
size_t FindChunk(const std::vector<uint8_t>& f, uint32_t type) {
    // Chunks start after the 16-byte frame header, which is why 0 can mean not found. Each begins
    // with a 4-byte size, which counts the chunk's own 6-byte header, and a 2-byte type.
    size_t at = 16;
    for (uint32_t k = 0; k < Le16(&f[6]); ++k) {
        if (Le16(&f[at + 4]) == type) return at;
        at += Le32(&f[at]);
    }
    return 0;
}

}  // namespace

TEST(FliWriter, AllocatedScreensArePaddedBlocksOnParagraphs) {
    Screens s;
    ASSERT_NE(s.a, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(s.a->pixels) % 16, 0u);
    EXPECT_GE(s.a->pixels, s.a->allocation);
    EXPECT_LE(s.a->pixels, s.a->allocation + 15);
    EXPECT_EQ(s.a->width, 320);
    EXPECT_EQ(s.a->height, 200);
    EXPECT_EQ(s.a->size, 64000);
    // Null has to be accepted, since Screens frees whatever FliAllocScreen gave it.
    FliFreeScreen(nullptr);
}

TEST(FliWriter, FirstFrameChunksAndTheByteRunOfAUniformRow) {
    Screens s;
    Grey(*s.a);
    std::memset(s.a->pixels, 5, kFliPixels);
    // Row 1: a literal pair, then a run of three, then a literal tail of two.
    uint8_t* row1 = s.a->pixels + 320;
    for (int x = 0; x < 320; ++x) row1[x] = static_cast<uint8_t>(x < 315 ? x : 9);
    row1[2] = row1[3] = row1[4] = 77;
    const std::vector<uint8_t> f = Frame(*s.a, nullptr);
    EXPECT_EQ(Le32(&f[0]), f.size());
    EXPECT_EQ(Le16(&f[4]), 0xF1FAu);
    EXPECT_EQ(Le16(&f[6]), 2u);
    // The 772 are 2 bytes of packet count, 2 of skip and colour count, and 768 of colours.
    EXPECT_EQ(Le32(&f[16]), 778u) << "colour chunk: 6 + 772";
    EXPECT_EQ(Le16(&f[20]), 11u);
    EXPECT_EQ(Le16(&f[22]), 1u);
    EXPECT_EQ(f[24], 0);
    EXPECT_EQ(f[25], 0) << "count 0 means all 256 colours";
    EXPECT_EQ(std::memcmp(&f[26], s.a->palette, 768), 0);
    const size_t brun = 16 + 778;
    EXPECT_EQ(Le16(&f[brun + 4]), 15u);
    EXPECT_EQ(Le32(&f[brun]) % 2, 0u) << "chunks are padded to even sizes";
    const uint8_t* row0 = &f[brun + 6];
    // Three packets, where a positive count is a run: 127 + 127 + 66 = 320 pixels of value 5.
    const uint8_t expected0[] = {3, 127, 5, 127, 5, 66, 5};
    EXPECT_EQ(std::memcmp(row0, expected0, sizeof expected0), 0);
    const uint8_t* r1 = row0 + sizeof expected0;
    // 0 1 | 77 77 77 | 5 6 ... 314 | 9 x 5 (a run again)
    EXPECT_EQ(r1[1], static_cast<uint8_t>(-2));
    EXPECT_EQ(r1[2], 0);
    EXPECT_EQ(r1[3], 1);
    EXPECT_EQ(r1[4], 3);
    EXPECT_EQ(r1[5], 77);
    // Columns 5 to 314 are 310 literals, more than one packet holds. A negative count marks
    // literals here.
    EXPECT_EQ(r1[6], static_cast<uint8_t>(-127)) << "literals of at most 127";
}

// In the line delta the signs are the other way round from the byte run: a positive count means
// literals, a negative one a run. Blocks undo their change so that the next starts from equal
// screens.
TEST(FliWriter, LineDeltaEdgeCases) {
    Screens s;
    Grey(*s.a);
    Grey(*s.b);
    for (int i = 0; i < kFliPixels; ++i)
        s.a->pixels[i] = s.b->pixels[i] = static_cast<uint8_t>(i * 7 % 251);
    {
        SCOPED_TRACE("identical screens: an empty frame");
        const std::vector<uint8_t> f = Frame(*s.b, s.a);
        EXPECT_EQ(f.size(), 16u);
        EXPECT_EQ(Le16(&f[6]), 0u);
    }
    {
        SCOPED_TRACE("only the last pixel of row 7 changes");
        s.b->pixels[7 * 320 + 319] ^= 0xFF;
        const std::vector<uint8_t> f = Frame(*s.b, s.a);
        ASSERT_EQ(Le16(&f[6]), 1u) << "no colour chunk for an equal palette";
        const size_t lc = FindChunk(f, 12);
        ASSERT_NE(lc, 0u);
        const uint8_t* d = &f[lc + 6];
        EXPECT_EQ(Le16(d), 7u) << "rows skipped";
        EXPECT_EQ(Le16(d + 2), 1u) << "rows in the chunk";
        // A skip is one byte, so at most 255. The first packet skips 255 and restates the
        // unchanged pixel 255 as a literal, the second skips 63 more: 255 + 1 + 63 = 319.
        const uint8_t expected[] = {
            2, 255, 1, s.b->pixels[7 * 320 + 255], 63, 1, s.b->pixels[7 * 320 + 319]};
        EXPECT_EQ(std::memcmp(d + 4, expected, sizeof expected), 0);
        s.b->pixels[7 * 320 + 319] ^= 0xFF;
    }
    {
        SCOPED_TRACE("two changed rows with an unchanged one between");
        s.b->pixels[20 * 320 + 3] ^= 1;
        s.b->pixels[22 * 320 + 100] ^= 1;
        const std::vector<uint8_t> f = Frame(*s.b, s.a);
        const uint8_t* d = &f[FindChunk(f, 12) + 6];
        EXPECT_EQ(Le16(d), 20u);
        EXPECT_EQ(Le16(d + 2), 3u);
        const uint8_t row20[] = {1, 3, 1,
                                 s.b->pixels[20 * 320 + 3]};  // one packet: skip 3, a literal of 1
        EXPECT_EQ(std::memcmp(d + 4, row20, sizeof row20), 0);
        EXPECT_EQ(d[4 + sizeof row20], 0) << "the unchanged row has no packets";
        s.b->pixels[20 * 320 + 3] ^= 1;
        s.b->pixels[22 * 320 + 100] ^= 1;
    }
    {
        SCOPED_TRACE("a changed run of one byte");
        // All 30 bytes really change: the old ones go from 124 in steps of 7 to 250, then from 6
        // to 76, and miss 200. An equal one could move or split the packet.
        std::memset(s.b->pixels + 50 * 320 + 10, 200, 30);
        const std::vector<uint8_t> f = Frame(*s.b, s.a);
        const uint8_t* d = &f[FindChunk(f, 12) + 6];
        EXPECT_EQ(d[4], 1) << "one packet";
        EXPECT_EQ(d[5], 10) << "skip";
        EXPECT_EQ(d[6], static_cast<uint8_t>(-30)) << "a run";
        EXPECT_EQ(d[7], 200);
        std::memcpy(s.b->pixels + 50 * 320 + 10, s.a->pixels + 50 * 320 + 10, 30);
    }
    {
        SCOPED_TRACE("noise: a raw copy");
        // The fixed seed repeats the same noise in every run. Coding it as runs or changes would
        // not pay, so 6 + 64000 raw bytes are expected.
        std::mt19937 random(5);
        for (int i = 0; i < kFliPixels; ++i) s.b->pixels[i] = static_cast<uint8_t>(random());
        const std::vector<uint8_t> f = Frame(*s.b, s.a);
        const size_t copy = FindChunk(f, 16);
        ASSERT_NE(copy, 0u);
        EXPECT_EQ(Le32(&f[copy]), 64006u);
        EXPECT_EQ(std::memcmp(&f[copy + 6], s.b->pixels, kFliPixels), 0);
        const std::vector<uint8_t> first = Frame(*s.b, nullptr);
        EXPECT_EQ(Le32(&first[FindChunk(first, 16)]), 64006u) << "a noisy first frame too";
        EXPECT_EQ(first.size(), 16u + 778u + 64006u);
    }
}

TEST(FliWriter, ChangedColoursOnlyInTheDeltaColourChunk) {
    Screens s;
    Grey(*s.a);
    Grey(*s.b);
    s.b->palette[3 * 3] = 63;
    for (int c = 200; c <= 202; ++c) s.b->palette[3 * c + 1] = 1;
    s.b->palette[3 * 255 + 2] = 0;
    const std::vector<uint8_t> f = Frame(*s.b, s.a);
    // Neither screen's pixels are written in this test, so it rests on new screens starting out
    // with equal pixels.
    ASSERT_EQ(Le16(&f[6]), 1u) << "pixels equal: the colour chunk alone";
    const uint8_t* d = &f[16 + 6];
    // Each packet is a skip, a count and three bytes a colour. The first fills d[2] to d[6]. The
    // second skips from colour 4 to 200 and fills d[7] to d[17] with three colours. The third
    // starts at d[18] and skips from 203 to 255.
    EXPECT_EQ(Le16(d), 3u);
    EXPECT_EQ(d[2], 3);
    EXPECT_EQ(d[3], 1);
    EXPECT_EQ(d[7], 200 - 4);
    EXPECT_EQ(d[8], 3);
    EXPECT_EQ(d[18], 255 - 203);
    EXPECT_EQ(d[19], 1);
    // Applied to the old palette it gives the new one.
    ScratchDir dir;
    FliHeader header;
    const int h = FliCreate(dir.file("c.fli").c_str(), header, 2);
    ASSERT_GE(h, 0);
    ASSERT_EQ(FliWriteFrame(h, header, *s.a, nullptr), 0);
    ASSERT_EQ(FliWriteFrame(h, header, *s.b, s.a), 0);
    Screens r;
    ASSERT_EQ(platform::SeekHandle(h, 128, 0), 128);
    ASSERT_EQ(FliReadFrame(h, *r.a), 0);
    ASSERT_EQ(FliReadFrame(h, *r.a), 0);
    EXPECT_EQ(std::memcmp(r.a->palette, s.b->palette, 768), 0);
    platform::CloseHandle(h);
}

TEST(FliWriter, FilesReadBackFrameByFrameAndCloseWithTheRingFrame) {
    ScratchDir dir;
    Screens s;
    Grey(*s.a);
    Grey(*s.b);
    std::vector<std::vector<uint8_t>> frames;
    std::mt19937 random(11);
    for (int k = 0; k < 6; ++k) {
        std::vector<uint8_t> p(kFliPixels);
        for (int i = 0; i < kFliPixels; ++i)
            p[i] = static_cast<uint8_t>((i % 320 + k * 9) / 3 + (i / 320) / 5);
        if (k == 3) p = frames[2];  // an empty delta
        if (k == 4)
            for (auto& v : p) v = static_cast<uint8_t>(random());  // a raw copy
        frames.push_back(p);
    }
    FliHeader header;
    const std::string path = dir.file("r.fli");
    const int h = FliCreate(path.c_str(), header, 5);
    ASSERT_GE(h, 0);
    // The screens trade places after each write, so previous is the frame written last. After the
    // loop it holds the sixth frame and current the fifth, and FliFinish gets them in that order.
    FliScreen* previous = s.a;
    FliScreen* current = s.b;
    for (const auto& p : frames) {
        std::memcpy(current->pixels, p.data(), kFliPixels);
        ASSERT_EQ(FliWriteFrame(h, header, *current, previous), 0);
        std::swap(previous, current);
    }
    EXPECT_EQ(header.frames, 6);
    ASSERT_EQ(FliFinish(h, header, *previous, *current), 0);
    EXPECT_EQ(platform::CloseHandle(h), 0);
    const std::vector<uint8_t> file = ReadFile(path);
    EXPECT_EQ(Le32(&file[0]), file.size());
    EXPECT_EQ(Le16(&file[4]), 0xAF11u);
    EXPECT_EQ(Le16(&file[6]), 6u);
    EXPECT_EQ(Le16(&file[8]), 320u);
    EXPECT_EQ(Le16(&file[10]), 200u);
    EXPECT_EQ(Le16(&file[12]), 8u);
    EXPECT_EQ(Le16(&file[14]), 3u);
    EXPECT_EQ(Le16(&file[16]), 5u);
    for (int i = 18; i < 128; ++i) ASSERT_EQ(file[i], 0) << "reserved byte " << i;

    const int r = platform::OpenHandle(path.c_str(), false);
    ASSERT_GE(r, 0);
    ASSERT_EQ(platform::SeekHandle(r, 128, 0), 128);
    Screens back;
    // Seven reads for six counted frames: the last is the ring frame, which has to bring the first
    // picture back.
    for (size_t k = 0; k <= frames.size(); ++k) {
        ASSERT_EQ(FliReadFrame(r, *back.a), 0) << "frame " << k;
        const auto& e = frames[k == frames.size() ? 0 : k];
        ASSERT_EQ(std::memcmp(back.a->pixels, e.data(), kFliPixels), 0)
            << "frame " << k << " (6 is the ring)";
    }
    uint8_t extra[16];
    EXPECT_EQ(platform::ReadHandle(r, extra, 16), 0) << "nothing after the ring frame";
    platform::CloseHandle(r);
}

TEST(FliWriter, SingleFrameFileAndErrors) {
    ScratchDir dir;
    Screens s;
    Grey(*s.a);
    for (int i = 0; i < kFliPixels; ++i) s.a->pixels[i] = static_cast<uint8_t>(i / 320);
    FliHeader header;
    const std::string path = dir.file("one.fli");
    const int h = FliCreate(path.c_str(), header, 2);
    ASSERT_GE(h, 0);
    ASSERT_EQ(FliWriteFrame(h, header, *s.a, nullptr), 0);
    // header.size includes the 128-byte file header, so this is the length of the first frame
    // alone.
    const uint32_t first = header.size - 128;
    ASSERT_EQ(FliFinish(h, header, *s.a, *s.a), 0);
    platform::CloseHandle(h);
    const std::vector<uint8_t> file = ReadFile(path);
    EXPECT_EQ(file.size(), 128u + first + 16u) << "the ring frame of one frame is empty";
    EXPECT_EQ(Le32(&file[0]), file.size());
    EXPECT_EQ(Le16(&file[6]), 1u);
    EXPECT_EQ(Le16(&file[14]), 3u);
    EXPECT_EQ(Le16(&file[file.size() - 16 + 6]), 0u);

    FliHeader other;
    EXPECT_EQ(FliCreate(dir.file("missing/dir/x.fli").c_str(), other, 2), kFliErrorCreate);
    // A frame that does not start with the frame magic.
    const int bad = platform::CreateHandle(dir.file("bad.fli").c_str());
    // The length of 64 matches the data, so it is the magic, 0x3412 where 0xF1FA belongs, that has
    // to be refused.
    uint8_t junk[64] = {64, 0, 0, 0, 0x12, 0x34};
    platform::WriteHandle(bad, junk, sizeof junk);
    platform::SeekHandle(bad, 0, 0);
    EXPECT_EQ(FliReadFrame(bad, *s.a), kFliErrorBadFrame);
    // From offset 60 just 4 bytes remain, less than a 16-byte frame header.
    platform::SeekHandle(bad, 60, 0);
    EXPECT_EQ(FliReadFrame(bad, *s.a), kFliErrorRead);
    platform::CloseHandle(bad);
}
