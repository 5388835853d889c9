#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <random>

#include "image/picture_loader.h"
#include "image/tga_writer.h"
#include "tests/image_test_support.h"
#include "tests/small_disk.h"

using namespace image_test;

namespace {

using Pixel = std::array<uint8_t, 3>;  // blue, green, red

// The picture's pixel (x, y), top row 0: coordinate-encoded with flat stretches of several
// lengths (beyond 128 on wide pictures), so runs and raw packets both occur.
Pixel PicturePixel(int x, int y, int w) {
    if (y % 4 == 1 && x >= 2 && x < w - 3) return {10, 20, 30};
    if (y % 4 == 3 && (x / 3) % 2 == 0) return {static_cast<uint8_t>(y), 200, 7};
    return {static_cast<uint8_t>(4 * x + 1), static_cast<uint8_t>(5 * y + 2),
            static_cast<uint8_t>(x * y + 3)};
}

// The picture top row first, as the store (and our reader) holds it.
std::vector<uint8_t> Picture(int w, int h) {
    std::vector<uint8_t> bytes;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Pixel p = PicturePixel(x, y, w);
            bytes.insert(bytes.end(), p.begin(), p.end());
        }
    return bytes;
}

// Writes the picture at the working size; output row o is the picture's row H - 1 - o.
bool WritePicture(const std::string& path, int w, int h, bool rle, std::string* error = nullptr) {
    settings.workWidth = static_cast<int16_t>(w);
    settings.workHeight = static_cast<int16_t>(h);
    settings.rleCompress = rle ? 1 : 0;
    std::string message;
    const bool ok = WriteFrameTga(
        path,
        [&](int o, uint8_t* row) {
            for (int x = 0; x < w; ++x) {
                Pixel p = PicturePixel(x, h - 1 - o, w);
                std::copy(p.begin(), p.end(), row + 3 * x);
            }
        },
        [](int) {}, message);
    if (error != nullptr)
        *error = message;
    else
        EXPECT_TRUE(ok) << message;
    return ok;
}

const std::vector<uint8_t> kFooter = {0,   0,   0,   0,   0,   0,   0,   0,   'T',
                                      'R', 'U', 'E', 'V', 'I', 'S', 'I', 'O', 'N',
                                      '-', 'X', 'F', 'I', 'L', 'E', '.', 0};

}  // namespace

// Run-length packets of single rows, byte for byte.
TEST(ImageTgaWriter, RunLengthPacketsOfOneRow) {
    TempDir dir;
    const Pixel a{1, 2, 3}, b{4, 5, 6}, c{7, 8, 9}, d{10, 11, 12};
    auto repeat = [](Pixel p, int n) { return std::vector<Pixel>(n, p); };
    auto join = [](std::initializer_list<std::vector<Pixel>> parts) {
        std::vector<Pixel> all;
        for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    auto bytesOf = [](std::initializer_list<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> all;
        for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    std::vector<Pixel> distinct;
    std::vector<uint8_t> distinctBytes;
    for (int i = 0; i < 129; ++i) {
        Pixel p{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                static_cast<uint8_t>(i * 3)};
        distinct.push_back(p);
        distinctBytes.insert(distinctBytes.end(), p.begin(), p.end());
    }
    struct Case {
        const char* name;
        std::vector<Pixel> row;
        std::vector<uint8_t> packets;
    } cases[] = {
        {"uniform 300: runs of 128, 128, 44",
         repeat(a, 300),
         {0xFF, 1, 2, 3, 0xFF, 1, 2, 3, 0xAB, 1, 2, 3}},
        {"A B B C", {a, b, b, c}, {0x00, 1, 2, 3, 0x81, 4, 5, 6, 0x00, 7, 8, 9}},
        {"one pixel", {d}, {0x00, 10, 11, 12}},
        {"two equal", {d, d}, {0x81, 10, 11, 12}},
        {"two distinct", {a, b}, {0x01, 1, 2, 3, 4, 5, 6}},
        {"raw then run then raw",
         {a, b, c, c, c, d},
         {0x01, 1, 2, 3, 4, 5, 6, 0x82, 7, 8, 9, 0x00, 10, 11, 12}},
        {"129 distinct: raw 128 and raw 1", distinct,
         bytesOf({{0x7F},
                  std::vector<uint8_t>(distinctBytes.begin(), distinctBytes.end() - 3),
                  {0x00},
                  std::vector<uint8_t>(distinctBytes.end() - 3, distinctBytes.end())})},
        {"run of 129 then one",
         join({repeat(b, 129), {c}}),
         {0xFF, 4, 5, 6, 0x01, 4, 5, 6, 7, 8, 9}},
        {"run closing the row", join({{a}, repeat(c, 3)}), {0x00, 1, 2, 3, 0x82, 7, 8, 9}},
    };
    for (const Case& k : cases) {
        std::string error;
        const int w = static_cast<int>(k.row.size());
        settings.workWidth = static_cast<int16_t>(w);
        settings.workHeight = 1;
        settings.rleCompress = 1;
        WriteFrameTga(
            dir / "row.tga",
            [&](int, uint8_t* row) {
                for (int x = 0; x < w; ++x)
                    std::copy(k.row[x].begin(), k.row[x].end(), row + 3 * x);
            },
            [](int) {}, error);
        std::vector<uint8_t> file = ReadFile(dir / "row.tga");
        ASSERT_EQ(file.size(), 18 + k.packets.size() + 26) << k.name;
        EXPECT_EQ(std::vector<uint8_t>(file.begin() + 18, file.end() - 26), k.packets) << k.name;
        EXPECT_EQ(std::vector<uint8_t>(file.end() - 26, file.end()), kFooter) << k.name;
        EXPECT_EQ(file[2], 10) << k.name;
    }
}

namespace {

// The packets of one row, the plain way: a run where a pixel equals the next, else a literal
// packet up to the first pixel that equals its successor; 128 pixels at most.
std::vector<uint8_t> ReferencePackets(const std::vector<Pixel>& row) {
    std::vector<uint8_t> out;
    const int n = static_cast<int>(row.size());
    for (int i = 0; i < n;) {
        int j = 1;
        if (i + 1 < n && row[i] == row[i + 1]) {
            while (j < 128 && i + j < n && row[i + j] == row[i]) ++j;
            out.push_back(static_cast<uint8_t>(0x80 + j - 1));
            out.insert(out.end(), row[i].begin(), row[i].end());
        } else {
            while (j < 128 && i + j < n && !(i + j + 1 < n && row[i + j] == row[i + j + 1])) ++j;
            out.push_back(static_cast<uint8_t>(j - 1));
            for (int k = i; k < i + j; ++k) out.insert(out.end(), row[k].begin(), row[k].end());
        }
        i += j;
    }
    return out;
}

// The pixels the packets stand for; empty if a packet overruns the bytes.
std::vector<Pixel> DecodePackets(const std::vector<uint8_t>& packets) {
    std::vector<Pixel> row;
    for (size_t at = 0; at < packets.size();) {
        const int count = (packets[at] & 0x7F) + 1;
        const bool run = packets[at++] >= 0x80;
        const size_t bytes = run ? 3 : 3 * static_cast<size_t>(count);
        if (at + bytes > packets.size()) return {};
        for (int k = 0; k < count; ++k) {
            const uint8_t* p = &packets[at + (run ? 0 : 3 * k)];
            row.push_back({p[0], p[1], p[2]});
        }
        at += bytes;
    }
    return row;
}

}  // namespace

// The row encoder gives the plain packetiser's bytes for rows of every shape, wider ones too
// (which it encodes in parts), reading no further than the row's spare byte and writing no
// further than the room TgaRowLimit gives; the packets decode to the row.
TEST(ImageTgaWriter, RowEncoderMatchesThePlainPacketiser) {
    std::mt19937 random(15);
    auto distinct = [](int k) {
        return Pixel{static_cast<uint8_t>(k), static_cast<uint8_t>(k >> 8), 0x5A};
    };
    const Pixel a{9, 9, 9}, b{9, 9, 8};  // differ in one byte only
    Pixel last{};
    struct Shape {
        const char* name;
        std::function<Pixel(int k, int w)> pixel;
    } shapes[] = {
        {"all equal", [&](int, int) { return a; }},
        {"all different", [&](int k, int) { return distinct(k); }},
        {"pairs", [&](int k, int) { return distinct(k / 2); }},
        {"equal at start and end",
         [&](int k, int w) { return k < 2 || k >= w - 2 ? a : distinct(k); }},
        {"last two differ in one byte",
         [&](int k, int w) { return k == w - 1   ? b
                                    : k == w - 2 ? a
                                                 : distinct(k); }},
        {"runs of 127 to 130 between literals",
         [&](int k, int) {
             const int lengths[] = {127, 5, 128, 3, 129, 1, 130, 2};
             int at = k % 525;
             for (int part = 0; part < 8; ++part) {
                 if (at < lengths[part]) return part % 2 == 0 ? distinct(1000 + part) : distinct(k);
                 at -= lengths[part];
             }
             return distinct(k);
         }},
        {"random short runs",
         [&](int, int) {
             if (random() % 3 != 0) last = Pixel{static_cast<uint8_t>(random() % 3), 7, 7};
             return last;
         }},
    };
    for (const Shape& shape : shapes)
        for (int w : {1, 2, 3, 5, 16, 17, 127, 128, 129, 641, 2049, 4100}) {
            std::vector<Pixel> pixels;
            for (int k = 0; k < w; ++k) pixels.push_back(shape.pixel(k, w));
            std::vector<uint8_t> row(3 * static_cast<size_t>(w) + 1);
            for (int k = 0; k < w; ++k) std::copy(pixels[k].begin(), pixels[k].end(), &row[3 * k]);
            row[3 * w] = row[3 * w - 3];  // the spare byte must not count as a pixel's
            std::vector<uint8_t> out(TgaRowLimit(w));
            const size_t used = EncodeTgaRow(row.data(), w, out.data());
            const std::string what = std::string(shape.name) + ", width " + std::to_string(w);
            ASSERT_LE(used, 3u * w + (w + 127) / 128) << what;
            const std::vector<uint8_t> packets(out.begin(), out.begin() + used);
            EXPECT_EQ(packets, ReferencePackets(pixels)) << what;
            EXPECT_EQ(DecodePackets(packets), pixels) << what;
        }
}

// The plain file: the header as fixed, the rows in the order the source gives them, the
// footer; exactly 18 + 3WH + 26 bytes. The source and the callback alternate row by row.
TEST(ImageTgaWriter, PlainFileLayoutAndRowOrder) {
    TempDir dir;
    const int w = 37, h = 23;
    settings.workWidth = w;
    settings.workHeight = h;
    settings.rleCompress = 0;
    std::vector<std::string> calls;
    std::string error;
    WriteFrameTga(
        dir / "plain.tga",
        [&](int o, uint8_t* row) {
            calls.push_back("row " + std::to_string(o));
            for (int x = 0; x < w; ++x) {
                Pixel p = PicturePixel(x, h - 1 - o, w);
                std::copy(p.begin(), p.end(), row + 3 * x);
            }
        },
        [&](int o) { calls.push_back("written " + std::to_string(o)); }, error);
    ASSERT_EQ(calls.size(), 2u * h);
    for (int o = 0; o < h; ++o) {
        EXPECT_EQ(calls[2 * o], "row " + std::to_string(o));
        EXPECT_EQ(calls[2 * o + 1], "written " + std::to_string(o));
    }
    std::vector<uint8_t> file = ReadFile(dir / "plain.tga");
    ASSERT_EQ(file.size(), 18u + 3u * w * h + 26u);
    const std::vector<uint8_t> header = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, h, 0, w, 0, h, 0, 24, 0};
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 18), header);
    EXPECT_EQ(std::vector<uint8_t>(file.end() - 26, file.end()), kFooter);
    for (int o = 0; o < h; ++o)
        for (int x = 0; x < w; ++x) {
            Pixel p = PicturePixel(x, h - 1 - o, w);
            const uint8_t* got = &file[18 + 3 * (w * o + x)];
            ASSERT_EQ(Pixel({got[0], got[1], got[2]}), p) << "file row " << o << " x " << x;
        }
}

// Our frames, plain and run-length encoded, at odd sizes and wider than 1024, open in Pillow,
// ffmpeg and ImageMagick with the picture's pixels, and read back through our own reader.
TEST(ImageTgaWriter, FramesOpenInIndependentDecodersAndOurReader) {
    REQUIRE_PILLOW();
    REQUIRE_TOOL("ffmpeg");
    REQUIRE_TOOL("convert");
    TempDir dir;
    struct Size {
        int w, h;
    } sizes[] = {{37, 23}, {301, 9}, {1500, 5}};
    std::string list;
    for (const Size& s : sizes)
        for (bool rle : {false, true}) {
            std::string name =
                std::to_string(s.w) + "x" + std::to_string(s.h) + (rle ? "_rle" : "_raw");
            WritePicture(dir / (name + ".tga"), s.w, s.h, rle);
            // The picture as red, green, blue for the decoders to be compared with.
            std::vector<uint8_t> rgb = RgbToBgr(Picture(s.w, s.h));
            WriteFile(dir / (name + ".want"), rgb);
            list += "'" + name + "', ";
        }
    std::string program = std::string(kPythonPreamble) + "names = [" + list + "]\n" + R"PY(
for name in names:
    want = open(name + '.want', 'rb').read()
    f = name + '.tga'
    im = Image.open(f)
    assert im.info.get('compression') == ('tga_rle' if 'rle' in name else None), (f, im.info)
    assert im.convert('RGB').tobytes() == want, (f, 'Pillow')
    assert ffmpeg_rgb(f) == want, (f, 'ffmpeg')
    magick = subprocess.run(['convert', f, '-auto-orient', '-depth', '8', 'rgb:-'], check=True,
                            capture_output=True).stdout
    assert magick == want, (f, 'ImageMagick')
    print('checked', f)
)PY";
    std::string log;
    ASSERT_TRUE(RunPython(dir, program, &log));
    EXPECT_NE(log.find("checked 1500x5_rle.tga"), std::string::npos) << log;

    for (const Size& s : sizes)
        for (bool rle : {false, true}) {
            std::string name =
                std::to_string(s.w) + "x" + std::to_string(s.h) + (rle ? "_rle" : "_raw");
            FreshStore(-1, -1);
            ReadTga(dir / (name + ".tga"), 1);
            EXPECT_EQ(FirstDifference(SlotBytes(SlotLeft), Picture(s.w, s.h), s.w), "") << name;
        }
}

// A frame that cannot be created, or not written whole (a full disk), is all or nothing: the
// writer says why, leaves no file of its own and keeps an earlier frame of the name untouched.
TEST(ImageTgaWriter, FailuresKeepTheEarlierFileAndNameTheCause) {
    TempDir dir;
    std::string error;
    EXPECT_FALSE(WritePicture(dir / "missing/KIVO0001.tga", 8, 4, false, &error));
    EXPECT_EQ(error,
              "Error opening " + (dir / "missing/KIVO0001.tga") + ": No such file or directory");

    SmallDisk disk(256 * 1024);
    REQUIRE_SMALL_DISK(disk);
    const std::vector<uint8_t> earlier(100 * 1024, 0x5A);
    WriteFile(disk / "KIVO0001.tga", earlier);
    struct Case {
        const char* name;
        int w, h;
        bool rle;
    } cases[] = {
        {"plain frame larger than the room left", 320, 200, false},
        {"run-length frame larger than the room left", 1024, 768, true},
        {"frame larger than the output buffer", 1024, 768, false},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(WritePicture(disk / "KIVO0001.tga", c.w, c.h, c.rle, &error)) << c.name;
        EXPECT_EQ(error, "Error writing " + (disk / "KIVO0001.tga") + ": No space left on device")
            << c.name;
        EXPECT_TRUE(ReadFile(disk / "KIVO0001.tga") == earlier)
            << c.name << ": the earlier frame is kept";
        int files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(disk.path))
            ++files;
        EXPECT_EQ(files, 1) << c.name << ": no temporary file is left";
    }
    // A frame that fits replaces the earlier one whole.
    EXPECT_TRUE(WritePicture(disk / "KIVO0001.tga", 8, 4, false, &error)) << error;
    EXPECT_EQ(ReadFile(disk / "KIVO0001.tga").size(), 18u + 3u * 8 * 4 + 26u);
}

namespace {

// The picture as a frame holds it, bottom row first, with the spare byte the encoder may read.
std::vector<uint8_t> BottomUp(int w, int h) {
    std::vector<uint8_t> bytes;
    for (int o = 0; o < h; ++o)
        for (int x = 0; x < w; ++x) {
            Pixel p = PicturePixel(x, h - 1 - o, w);
            bytes.insert(bytes.end(), p.begin(), p.end());
        }
    bytes.push_back(0xA5);
    return bytes;
}

}  // namespace

// A frame staged from its picture, its packets made and written a chunk at a time, is the file
// the row-by-row writer makes, whether it is one chunk, many, or rows of half a chunk; the
// rows are told in file order. Its failures are the writer's.
TEST(ImageTgaWriter, StagedPictureIsTheWrittenFrame) {
    TempDir dir;
    struct Size {
        int w, h;
    } sizes[] = {{37, 23}, {1000, 300}, {30000, 3}};
    for (const Size& s : sizes)
        for (bool rle : {false, true}) {
            const std::string what =
                std::to_string(s.w) + "x" + std::to_string(s.h) + (rle ? " run-length" : " raw");
            std::filesystem::remove(dir / "staged.tga");
            WritePicture(dir / "written.tga", s.w, s.h, rle);
            const std::vector<uint8_t> picture = BottomUp(s.w, s.h);
            std::vector<int> told;
            std::string temp, error;
            ASSERT_TRUE(StagePictureTga(
                dir / "staged.tga", picture.data(), s.w, s.h, rle,
                [&](int o) { told.push_back(o); }, temp, error))
                << what << ": " << error;
            EXPECT_FALSE(std::filesystem::exists(dir / "staged.tga")) << what << ": not in place";
            ASSERT_TRUE(CommitFrameTga(temp, dir / "staged.tga", error)) << what << ": " << error;
            EXPECT_TRUE(ReadFile(dir / "staged.tga") == ReadFile(dir / "written.tga")) << what;
            ASSERT_EQ(told.size(), static_cast<size_t>(s.h)) << what;
            for (int o = 0; o < s.h; ++o) EXPECT_EQ(told[o], o) << what;
        }

    std::string temp, error;
    const std::vector<uint8_t> small = BottomUp(8, 4);
    EXPECT_FALSE(StagePictureTga(dir / "missing/KIVO0001.tga", small.data(), 8, 4, true, nullptr,
                                 temp, error));
    EXPECT_EQ(error,
              "Error opening " + (dir / "missing/KIVO0001.tga") + ": No such file or directory");
    SmallDisk disk(256 * 1024);
    REQUIRE_SMALL_DISK(disk);
    const std::vector<uint8_t> large = BottomUp(1024, 768);
    for (bool rle : {false, true}) {
        EXPECT_FALSE(StagePictureTga(disk / "KIVO0001.tga", large.data(), 1024, 768, rle, nullptr,
                                     temp, error));
        EXPECT_EQ(error, "Error writing " + (disk / "KIVO0001.tga") + ": No space left on device");
        EXPECT_TRUE(temp.empty());
        EXPECT_TRUE(std::filesystem::is_empty(disk.path)) << "no temporary file is left";
    }
}
