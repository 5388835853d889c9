#include <gtest/gtest.h>

#include <algorithm>

#include "image/image_store.h"
#include "image/panel_scale.h"
#include "image/picture_loader.h"
#include "tests/image_test_support.h"

using namespace image_test;

namespace {

struct TgaFile {
    uint8_t imageType = 2;
    uint8_t descriptor = 0x20;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> data;  // pixel data as stored
};

std::vector<uint8_t> TgaBytes(const TgaFile& f, uint8_t idLength = 0) {
    std::vector<uint8_t> b(18 + idLength + f.data.size(), 0xEE);
    std::fill(b.begin(), b.begin() + 18, 0);
    b[0] = idLength;
    b[2] = f.imageType;
    b[12] = static_cast<uint8_t>(f.width);
    b[13] = static_cast<uint8_t>(f.width >> 8);
    b[14] = static_cast<uint8_t>(f.height);
    b[15] = static_cast<uint8_t>(f.height >> 8);
    b[16] = 24;
    b[17] = f.descriptor;
    for (size_t i = 0; i < f.data.size(); ++i) b[18 + idLength + i] = f.data[i];
    return b;
}

// Pixel (x, y) of a coordinate-encoded source: blue 4x+1, green 5y+2, red x+y+3.
void PutCoord(std::vector<uint8_t>& to, int x, int y) {
    to.push_back(static_cast<uint8_t>(4 * x + 1));
    to.push_back(static_cast<uint8_t>(5 * y + 2));
    to.push_back(static_cast<uint8_t>(x + y + 3));
}

// A plain top-down file whose pixel (x, y) is coordinate-encoded.
std::vector<uint8_t> CoordTga(int w, int h) {
    TgaFile f;
    f.width = w;
    f.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) PutCoord(f.data, x, y);
    return TgaBytes(f);
}

// The rows of the resampling rule, found independently of the reader's arithmetic: for each
// target row, the source row that writes it last (-1: none).
std::vector<int> TargetSources(int sourceHeight, int height) {
    std::vector<int> source(height, -1);
    if (sourceHeight == height) {
        for (int t = 0; t < height; ++t) source[t] = t;
    } else if (sourceHeight > height) {
        for (int r = 0; r < sourceHeight; ++r) {
            int t = static_cast<int>(static_cast<double>(height) / sourceHeight * r);
            if (t < height) source[t] = r;
        }
    } else {
        int n = 0;
        for (int r = 0; r < sourceHeight; ++r) {
            int limit = static_cast<int>(static_cast<double>(height) / sourceHeight * (r + 1));
            if (r == sourceHeight - 1) limit = height;
            for (; n < limit && n < height; ++n) source[n] = r;
        }
    }
    return source;
}

std::vector<int> TargetColumns(int sourceWidth, int width) {
    int step = static_cast<int>(static_cast<double>(sourceWidth) / width * 1000);
    std::vector<int> column(width);
    for (int x = 0; x < width; ++x) column[x] = step * x / 1000;
    return column;
}

// What the slot must hold after loading a coordinate-encoded W' x H' source at W x H.
std::vector<uint8_t> ExpectedResampled(int sw, int sh, int w, int h) {
    std::vector<int> rows = TargetSources(sh, h);
    std::vector<int> cols = TargetColumns(sw, w);
    std::vector<uint8_t> want;
    for (int t = 0; t < h; ++t)
        for (int x = 0; x < w; ++x) {
            if (rows[t] < 0) {
                want.insert(want.end(), {0, 0, 0});
                continue;
            }
            PutCoord(want, cols[x], rows[t]);
        }
    return want;
}

}  // namespace

// Files from two independent encoders, both origins and both image types, at odd sizes and at
// a width beyond 1024, load to exactly what Pillow decodes from them (ffmpeg must agree).
TEST(ImageTgaReader, IndependentEncodersLoadAsPillowDecodes) {
    REQUIRE_PILLOW();
    REQUIRE_TOOL("convert");
    REQUIRE_TOOL("ffmpeg");
    TempDir dir;
    std::string program = std::string(kPythonPreamble) + R"PY(
names = []
for (w, h) in [(37, 23), (301, 9), (1500, 5)]:
    rgb = coord_picture(w, h)
    im = Image.fromarray(rgb)
    for compression in [None, 'tga_rle']:
        for orientation in [-1, 1]:
            name = 'pil_%dx%d_%s_%s.tga' % (w, h, compression or 'raw', 'tl' if orientation > 0 else 'bl')
            if compression: im.save(name, compression=compression, orientation=orientation)
            else: im.save(name, orientation=orientation)
            names.append(name)
    for options, tag in [([], 'raw_bl'), (['-orient', 'TopLeft'], 'raw_tl'),
                         (['-compress', 'RLE'], 'rle_bl'), (['-orient', 'TopLeft', '-compress', 'RLE'], 'rle_tl')]:
        name = 'im_%dx%d_%s.tga' % (w, h, tag)
        magick_raw(rgb, name, *options)
        names.append(name)
for name in names:
    data = open(name, 'rb').read()
    want_type = 10 if ('rle' in name) else 2
    assert data[2] == want_type, (name, data[2])
    assert bool(data[17] & 0x20) == ('_tl' in name), (name, data[17])
    assert reference(name) == ffmpeg_rgb(name), name
    print(name, Image.open(name).size)
)PY";
    std::string log;
    ASSERT_TRUE(RunPython(dir, program, &log));
    std::istringstream lines(log);
    std::string name;
    int files = 0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        words >> name;
        std::string size;
        words >> size;
        int w = 0, h = 0;
        std::sscanf(size.c_str(), "(%d,", &w);
        words >> size;
        std::sscanf(size.c_str(), "%d)", &h);
        std::vector<uint8_t> want = RgbToBgr(ReadFile(dir / (name + ".ref")));
        ASSERT_EQ(want.size(), 3u * w * h) << name;

        FreshStore(-1, -1);
        ReadTga(dir / name, 1);
        ASSERT_EQ(settings.workWidth, w) << name;
        ASSERT_EQ(settings.workHeight, h) << name;
        EXPECT_EQ(FirstDifference(SlotBytes(SlotLeft), want, w), "") << name << " as image 1";
        ReadTga(dir / name, 2);
        EXPECT_EQ(FirstDifference(SlotBytes(SlotRight), want, w), "") << name << " as image 2";
        ++files;
    }
    EXPECT_EQ(files, 24);
}

// Resampled loads follow the rule pixel for pixel: shrinking keeps the last source row of a
// target row, enlarging fills target rows up to the limit, columns step in thousandths.
TEST(ImageTgaReader, ResampledLoadsFollowTheRule) {
    TempDir dir;
    struct Case {
        const char* name;
        int sw, sh, w, h;
    } cases[] = {
        {"shrink both", 37, 23, 20, 11},
        {"enlarge both", 37, 23, 50, 40},
        {"wider, shorter", 37, 23, 61, 17},
        {"narrower, taller", 37, 23, 29, 31},
        {"exactly double", 37, 23, 74, 46},
        {"odd thirds", 41, 29, 123, 87},
        {"sevenths", 70, 49, 30, 21},
        {"one column", 37, 23, 1, 23},
        // Sizes where trunc(H / S_h x S_h) falls one short of H.
        {"47 to 48 rows", 47, 47, 48, 48},
        {"11 to 15 rows", 11, 11, 15, 15},
        {"49 to 50 rows", 13, 49, 13, 50},
        {"one row to 7", 5, 1, 9, 7},
    };
    for (const Case& c : cases) {
        std::string path = dir / "coord.tga";
        WriteFile(path, CoordTga(c.sw, c.sh));
        FreshStore(c.w, c.h);
        ReadTga(path, 1);
        std::vector<uint8_t> want = ExpectedResampled(c.sw, c.sh, c.w, c.h);
        EXPECT_EQ(FirstDifference(SlotBytes(SlotLeft), want, c.w), "") << c.name;
        ReadTga(path, 2);
        EXPECT_EQ(FirstDifference(SlotBytes(SlotRight), want, c.w), "") << c.name << " image 2";
        // A coordinate-encoded pixel is never black: every row and column has been filled.
        for (int slot : {SlotLeft, SlotRight}) {
            std::vector<uint8_t> got = SlotBytes(slot);
            for (size_t i = 0; i < got.size(); i += 3)
                ASSERT_NE(got[i], 0) << c.name << " slot " << slot << " pixel " << i / 3 % c.w
                                     << ", " << i / 3 / c.w << " never written";
        }
    }
}

TEST(ImageTgaReader, FourHundredRowsShrunkToTwoHundredKeepTheLaterRow) {
    TempDir dir;
    WriteFile(dir / "tall.tga", CoordTga(3, 400));
    FreshStore(3, 200);
    ReadTga(dir / "tall.tga", 1);
    std::vector<uint8_t> got = SlotBytes(SlotLeft);
    for (int t = 0; t < 200; ++t)
        ASSERT_EQ(got[9 * t + 1], static_cast<uint8_t>(5 * (2 * t + 1) + 2)) << "target row " << t;
}

// The 640 x 480 left image fixes the working size; a 320 x 200 right image is then enlarged
// with step 500 and rows filled up to trunc(2.4 (r + 1)).
TEST(ImageTgaReader, RightImageEnlargedFrom320x200To640x480) {
    TempDir dir;
    WriteFile(dir / "left.tga", CoordTga(640, 480));
    WriteFile(dir / "right.tga", CoordTga(320, 200));
    FreshStore(-1, -1);
    ReadTga(dir / "left.tga", 1);
    ASSERT_EQ(settings.workWidth, 640);
    ASSERT_EQ(settings.workHeight, 480);
    EXPECT_FLOAT_EQ(panelScale.x, 640.0f / 300.0f);
    EXPECT_FLOAT_EQ(panelScale.y, 480.0f / 300.0f);
    ReadTga(dir / "right.tga", 2);
    std::vector<uint8_t> got = SlotBytes(SlotRight);
    EXPECT_EQ(FirstDifference(got, ExpectedResampled(320, 200, 640, 480), 640), "");
    // The worked rows: target rows 0-1 from source row 0, 2-3 from 1, 4-6 from 2, 7-8 from 3,
    // 9-11 from 4; pixel x from source pixel x / 2.
    const int sourceOf[12] = {0, 0, 1, 1, 2, 2, 2, 3, 3, 4, 4, 4};
    for (int t = 0; t < 12; ++t)
        for (int x : {0, 1, 2, 3, 639}) {
            const uint8_t* p = &got[3 * (640 * t + x)];
            EXPECT_EQ(p[0], static_cast<uint8_t>(4 * (x / 2) + 1)) << "row " << t << " x " << x;
            EXPECT_EQ(p[1], static_cast<uint8_t>(5 * sourceOf[t] + 2)) << "row " << t << " x " << x;
        }
}

// Hand-made run-length files: the longest run (FFh) and raw (7Fh) packets, a packet that runs
// past the row end (the surplus is dropped and the next row starts with a new header), an
// image ID to skip, and bottom-up rows.
TEST(ImageTgaReader, RunLengthPacketsAndRowEnds) {
    TempDir dir;
    auto pixel = [](std::vector<uint8_t>& to, int b, int g, int r) {
        to.insert(to.end(),
                  {static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r)});
    };
    struct Case {
        const char* name;
        TgaFile file;
        uint8_t idLength;
        std::vector<uint8_t> want;  // top row first, as the store holds it
    };
    std::vector<Case> cases;
    {
        // 130 pixels: a run of 128 then a raw packet of two.
        Case c{"run of 128", {10, 0x20, 130, 1, {}}, 0, {}};
        c.file.data.push_back(0xFF);
        pixel(c.file.data, 1, 2, 3);
        c.file.data.push_back(0x01);
        pixel(c.file.data, 4, 5, 6);
        pixel(c.file.data, 7, 8, 9);
        for (int i = 0; i < 128; ++i) pixel(c.want, 1, 2, 3);
        pixel(c.want, 4, 5, 6);
        pixel(c.want, 7, 8, 9);
        cases.push_back(c);
    }
    {
        // A raw packet of 128 distinct pixels, then a run of two.
        Case c{"raw of 128", {10, 0x20, 130, 1, {}}, 3, {}};
        c.file.data.push_back(0x7F);
        for (int i = 0; i < 128; ++i) pixel(c.file.data, i, 255 - i, i ^ 0x55);
        c.file.data.push_back(0x81);
        pixel(c.file.data, 9, 9, 1);
        for (int i = 0; i < 128; ++i) pixel(c.want, i, 255 - i, i ^ 0x55);
        pixel(c.want, 9, 9, 1);
        pixel(c.want, 9, 9, 1);
        cases.push_back(c);
    }
    {
        // Width 5, bottom-up: the first row's run of 7 loses 2 pixels; the raw packet of 4 in
        // the second file row loses one; the next header opens the third row.
        Case c{"packets past the row end", {10, 0x00, 5, 3, {}}, 0, {}};
        c.file.data.push_back(0x86);
        pixel(c.file.data, 50, 60, 70);
        c.file.data.push_back(0x01);
        pixel(c.file.data, 1, 1, 1);
        pixel(c.file.data, 2, 2, 2);
        c.file.data.push_back(0x03);
        pixel(c.file.data, 3, 3, 3);
        pixel(c.file.data, 4, 4, 4);
        pixel(c.file.data, 5, 5, 5);
        pixel(c.file.data, 6, 6, 6);  // dropped: its bytes are read past, not taken as a header
        c.file.data.push_back(0x04);
        for (int i = 0; i < 5; ++i) pixel(c.file.data, 100 + i, 110 + i, 120 + i);
        // Store order is top first: file row 2, 1, 0.
        for (int i = 0; i < 5; ++i) pixel(c.want, 100 + i, 110 + i, 120 + i);
        for (int v : {1, 2, 3, 4, 5}) pixel(c.want, v, v, v);
        for (int i = 0; i < 5; ++i) pixel(c.want, 50, 60, 70);
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        WriteFile(dir / "rle.tga", TgaBytes(c.file, c.idLength));
        FreshStore(-1, -1);
        ReadTga(dir / "rle.tga", 1);
        EXPECT_EQ(FirstDifference(SlotBytes(SlotLeft), c.want, c.file.width), "") << c.name;
    }
}

// Top-left and bottom-left storage of the same picture load into identical slots.
TEST(ImageTgaReader, BothOriginsLoadIdentically) {
    TempDir dir;
    const int w = 7, h = 5;
    TgaFile top{2, 0x20, w, h, {}}, bottom{2, 0x00, w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) PutCoord(top.data, x, y);
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) PutCoord(bottom.data, x, y);
    WriteFile(dir / "top.tga", TgaBytes(top));
    WriteFile(dir / "bottom.tga", TgaBytes(bottom));
    FreshStore(-1, -1);
    ReadTga(dir / "top.tga", 1);
    ReadTga(dir / "bottom.tga", 2);
    std::vector<uint8_t> want;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) PutCoord(want, x, y);
    EXPECT_EQ(FirstDifference(SlotBytes(SlotLeft), want, w), "");
    EXPECT_EQ(FirstDifference(SlotBytes(SlotRight), want, w), "");
}

// Every refusal, run as the real program: its message, its exit code, nothing allocated before
// a header check, no hang on a damaged file.
TEST(ImageTgaReader, RefusalsEndTheProgramWithTheirMessage) {
    TempDir dir;
    TgaFile good{2, 0x20, 4, 3, {}};
    for (int i = 0; i < 12; ++i) PutCoord(good.data, i % 4, i / 4);
    WriteFile(dir / "good.tga", TgaBytes(good));

    auto withHeader = [&](int offset, uint8_t value) {
        std::vector<uint8_t> b = TgaBytes(good);
        b[offset] = value;
        return b;
    };
    std::vector<uint8_t> mapped = withHeader(1, 1);
    mapped[2] = 1;
    mapped[16] = 32;  // also the wrong depth: the colour-map check comes first
    std::vector<uint8_t> shortHeader = TgaBytes(good);
    shortHeader.resize(10);
    std::vector<uint8_t> shortRaw = TgaBytes(good);
    shortRaw.resize(18 + 20);
    TgaFile rle{10, 0x20, 4, 3, {0x83, 1, 2, 3, 0x83, 4, 5, 6, 0x02, 7, 8}};
    TgaFile noData{10, 0x20, 4, 3, {}};
    TgaFile runaway{10, 0x20, 4, 3, {0x7F, 1, 2, 3}};
    std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 4, 0, 3, 0, 0xF7, 0, 0};
    gif.resize(800, 0x11);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;  // empty: no file at all
        std::string message;
        int exitCode;
    } cases[] = {
        {"missing file", {}, "Cannot open file bad.tga\n", 4},
        {"colour map", mapped, "TGA files with Color Maps are not supported.\n", 1},
        {"grey image", withHeader(2, 3), "bad.tga is not a True-color Image!\n", 1},
        {"colour-mapped type", withHeader(2, 1), "bad.tga is not a True-color Image!\n", 1},
        {"32-bit pixels", withHeader(16, 32), "bad.tga is not a 24-bit True-color Image!\n", 1},
        {"GIF named .tga", gif, "bad.tga is not a True-color Image!\n", 1},
        {"short header", shortHeader, "bad.tga is damaged or incomplete!\n", 1},
        {"short raw rows", shortRaw, "bad.tga is damaged or incomplete!\n", 1},
        {"short run-length rows", TgaBytes(rle), "bad.tga is damaged or incomplete!\n", 1},
        {"no pixel data", TgaBytes(noData), "bad.tga is damaged or incomplete!\n", 1},
        {"raw packet past the end", TgaBytes(runaway), "bad.tga is damaged or incomplete!\n", 1},
        {"zero width", withHeader(12, 0), "bad.tga has no pixels!\n", 1},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(dir / "bad.tga");
        if (!c.bytes.empty()) WriteFile(dir / "bad.tga", c.bytes);
        RunResult left = RunTarvik(dir, "bad.tga good.tga");
        EXPECT_EQ(left.exitCode, c.exitCode) << c.name << "\n" << left.output;
        EXPECT_NE(left.output.find(c.message), std::string::npos) << c.name << "\n" << left.output;
        bool headerCase = c.message.find("damaged") == std::string::npos;
        if (headerCase) {
            EXPECT_EQ(left.output.find("EMS memory allocated."), std::string::npos) << c.name;
        }
        // As the right image the same refusal comes after the left image has loaded.
        RunResult right = RunTarvik(dir, "good.tga bad.tga");
        EXPECT_EQ(right.exitCode, c.exitCode) << c.name << " (right)\n" << right.output;
        EXPECT_NE(right.output.find("Loading right image...\n" + c.message), std::string::npos)
            << c.name << " (right)\n"
            << right.output;
    }
}
