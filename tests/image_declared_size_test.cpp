// A picture's header may declare any size; the memory for it is bounded by what the file's
// bytes can hold. A tiny file that declares a huge picture is refused as damaged, even under a
// memory limit far below what the declared size would take, and the flattest real pictures,
// the ones that pack the most pixels into a byte, still load.
#include <gtest/gtest.h>

#include <algorithm>

#include "image/declared_size.h"
#include "image/picture_decoder.h"
#include "tests/image_test_support.h"

using namespace image_test;

// The bounds at their edges: what the densest coding can reach is held, a byte less is not.
TEST(DeclaredSize, BoundsFollowTheDensestCoding) {
    // 1032 bytes of 8-bit grey per deflated byte, and 4096 of slack.
    EXPECT_TRUE(PngCanHold(1000, 1032000 + 4096, 1, 8));
    EXPECT_FALSE(PngCanHold(1000, 1032000 + 4096 + 8, 1, 8));
    EXPECT_TRUE(PngCanHold(1000, 8 * (1032000 + 4096), 1, 1));  // 1-bit: eight pixels a byte
    EXPECT_FALSE(PngCanHold(69, 16384, 16384, 24));
    EXPECT_FALSE(PngCanHold(69, 0x7FFFFFFF, 0x7FFFFFFF, 64));  // no overflow at the extremes
    EXPECT_FALSE(PngCanHold(1 << 20, 1, 1, 0));
    EXPECT_TRUE(JpegProgressiveCanHold(1000, 512000 + 64, false));
    EXPECT_FALSE(JpegProgressiveCanHold(1000, 512000 + 65, false));
    // Arithmetic coding has no floor: its bytes bound nothing (see ArithmeticCoding below).
    EXPECT_TRUE(JpegProgressiveCanHold(210, int64_t{16000} * 16000, true));
    EXPECT_TRUE(TgaCanHold(4 * 3 * 2, 4, 2, false));
    EXPECT_FALSE(TgaCanHold(4 * 3 * 2 - 1, 4, 2, false));
    EXPECT_TRUE(TgaCanHold(2 * 2 * 4, 129, 2, true));  // two packets a row
    EXPECT_FALSE(TgaCanHold(2 * 2 * 4 - 1, 129, 2, true));
    EXPECT_FALSE(TgaCanHold(100, 65535, 65535, true));
    // 9 bytes are 8 codes: 2 + 3 + ... + 9 pixels.
    EXPECT_TRUE(GifCanHold(9, 44));
    EXPECT_FALSE(GifCanHold(9, 45));
    EXPECT_FALSE(GifCanHold(300, int64_t{16000} * 16000));
    EXPECT_TRUE(GifCanHold(3000000, int64_t{6000} * 4000));
}

// Files of a hundred bytes or so that declare 16000 x 16000 pictures (768 MB of pixels), as
// a damaged download or a hostile file would: under a 512 MiB memory limit each is refused as
// damaged, with its format's exit code, never as out of memory.
TEST(DeclaredSize, TinyFilesDeclaringHugePicturesAreDamaged) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
#endif
    REQUIRE_PILLOW();
    REQUIRE_TOOL("cjpeg");
    TempDir dir;
    ASSERT_TRUE(RunPython(dir, R"PY(
import io, struct, subprocess, zlib
from PIL import Image

W = H = 16000

def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))

def png(name, interlace):
    head = struct.pack('>IIBBBBB', W, H, 8, 2, 0, 0, interlace)
    data = zlib.compress(b'\0' * 4000, 9)
    open(name, 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', head) + chunk(b'IDAT', data) +
                           chunk(b'IEND', b''))

def jpeg(name, progressive):
    out = io.BytesIO()
    Image.new('RGB', (16, 16), (90, 40, 200)).save(out, 'JPEG', progressive=progressive)
    b = bytearray(out.getvalue())
    at = b.find(b'\xff\xc2' if progressive else b'\xff\xc0')
    assert at > 0
    b[at + 5:at + 9] = struct.pack('>HH', H, W)
    open(name, 'wb').write(bytes(b))

def tga(name, kind):
    head = struct.pack('<BBBHHBHHHHBB', 0, 0, kind, 0, 0, 0, 0, 0, W, H, 24, 0x20)
    open(name, 'wb').write(head + b'\xff\0\0\0' * 25)

def gif(name):
    screen = b'GIF89a' + struct.pack('<HHBBB', W, H, 0xF7, 0, 0) + bytes(768)
    image = b'\x2c' + struct.pack('<HHHHB', 0, 0, W, H, 0) + b'\x08'
    open(name, 'wb').write(screen + image + b'\x40' + bytes(64) + b'\0\x3b')

def arith(name, progressive):
    Image.new('RGB', (16, 16), (90, 40, 200)).save('small.ppm')
    flags = ['-arithmetic'] + (['-progressive'] if progressive else [])
    b = bytearray(subprocess.run(['cjpeg'] + flags + ['small.ppm'], check=True,
                                 stdout=subprocess.PIPE).stdout)
    at = b.find(b'\xff\xca' if progressive else b'\xff\xc9')
    assert at > 0
    b[at + 5:at + 9] = struct.pack('>HH', H, W)
    open(name, 'wb').write(bytes(b))

png('huge.png', 0)
png('huge_interlaced.png', 1)
jpeg('huge.jpg', False)
jpeg('huge_progressive.jpg', True)
tga('huge.tga', 2)
tga('huge_rle.tga', 10)
gif('huge.gif')
arith('huge_arith.jpg', False)
arith('huge_arith_progressive.jpg', True)
)PY"));
    const struct {
        const char* file;
        int exitCode;
        const char* message;
    } cases[] = {
        {"huge.png", 1, "huge.png cannot be loaded: the file is too short for the picture"},
        {"huge_interlaced.png", 1,
         "huge_interlaced.png cannot be loaded: the file is too short for the picture"},
        {"huge.jpg", 1, "huge.jpg cannot be loaded: damaged or incomplete ("},
        {"huge_progressive.jpg", 1,
         "huge_progressive.jpg cannot be loaded: the file is too short for the picture"},
        {"huge.tga", 1, "huge.tga is damaged or incomplete!\n"},
        {"huge_rle.tga", 1, "huge_rle.tga is damaged or incomplete!\n"},
        {"huge.gif", 5, "huge.gif is damaged or incomplete!\n"},
        // Arithmetic coding decodes on as flat past its data: memory, not the bytes, tells.
        {"huge_arith.jpg", 1, "huge_arith.jpg cannot be loaded: damaged or incomplete ("},
        {"huge_arith_progressive.jpg", 1,
         "huge_arith_progressive.jpg cannot be loaded: damaged, or too large to hold ("},
    };
    for (const auto& c : cases) {
        const std::string out = dir / "out.txt";
        const std::string command = "cd " + Quote(dir.str()) + " && ulimit -v 524288 && " +
                                    "TARVIK_EMS_PAGES=2600 timeout 60 " + Quote(TARVIK_EXE) + " " +
                                    c.file + " " + Quote(TARVIK_SOURCE_DIR "/samples/CAT.TGA") +
                                    " /N 1 /K >" + Quote(out) + " 2>&1 </dev/null";
        const int code = Shell(command);
        const std::string printed = ReadText(out);
        if (printed.find("error while loading shared libraries") != std::string::npos)
            GTEST_SKIP() << "the program cannot be loaded under a 512 MiB limit here";
        EXPECT_EQ(code, c.exitCode) << c.file << "\n" << printed;
        EXPECT_NE(printed.find(c.message), std::string::npos) << c.file << "\n" << printed;
        EXPECT_EQ(printed.find("Error allocating memory"), std::string::npos) << c.file;
    }
}

// The flattest pictures real encoders write, 5000 x 4000 of one colour, pack the most pixels
// into a byte that each format allows in practice: every one loads whole.
TEST(DeclaredSize, FlatLargePicturesStillLoad) {
    REQUIRE_PILLOW();
    TempDir dir;
    ASSERT_TRUE(RunPython(dir, R"PY(
from PIL import Image
size = (5000, 4000)
rgb = Image.new('RGB', size, (0, 0, 0))
rgb.save('flat.png', optimize=True, compress_level=9)
Image.new('1', size, 0).save('flat_1bit.png', optimize=True)
Image.new('L', size, 0).save('flat_grey_interlaced.png', compress_level=9)
rgb.convert('P').save('flat_palette.png', optimize=True)
rgb.save('flat.jpg', quality=5)
rgb.save('flat_progressive.jpg', quality=5, progressive=True)
Image.new('L', size, 0).save('flat_grey_progressive.jpg', quality=5, progressive=True)
rgb.save('flat_rle.tga', compression='tga_rle')
rgb.save('flat.tga')
rgb.convert('P').save('flat.gif', interlace=False)
)PY"));
    const struct {
        const char* file;
        PictureFormat format;
    } cases[] = {
        {"flat.png", PictureFormat::Png},
        {"flat_1bit.png", PictureFormat::Png},
        {"flat_grey_interlaced.png", PictureFormat::Png},
        {"flat_palette.png", PictureFormat::Png},
        {"flat.jpg", PictureFormat::Jpeg},
        {"flat_progressive.jpg", PictureFormat::Jpeg},
        {"flat_grey_progressive.jpg", PictureFormat::Jpeg},
        {"flat_rle.tga", PictureFormat::Tga},
        {"flat.tga", PictureFormat::Tga},
        {"flat.gif", PictureFormat::Gif},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> bytes = ReadFile(dir / c.file);
        ASSERT_FALSE(bytes.empty()) << c.file;
        auto decoder = MakePictureDecoder(c.format);
        PictureStatus status = decoder->Open(bytes.data(), bytes.size());
        ASSERT_TRUE(status.ok()) << c.file << " (" << bytes.size() << " bytes): " << status.message;
        EXPECT_EQ(decoder->width, 5000) << c.file;
        EXPECT_EQ(decoder->height, 4000) << c.file;
        struct Count {
            int32_t rows = 0;
            bool black = true;
        } count;
        status = decoder->ReadRows(
            [](void* context, const uint8_t* row, int32_t) {
                Count& n = *static_cast<Count*>(context);
                ++n.rows;
                n.black =
                    n.black && row[0] < 24 && row[3 * 4999 + 2] < 24;  // JPEG at quality 5: near
            },
            &count);
        EXPECT_TRUE(status.ok()) << c.file << ": " << status.message;
        EXPECT_EQ(count.rows, 4000) << c.file;
        EXPECT_TRUE(count.black) << c.file;
    }
}

// libjpeg-turbo writes arithmetic-coded files (cjpeg -arithmetic): a photo coded so reads as the
// same pixels as its Huffman twin, which holds the same coefficients; and the flat pictures
// that pack the most pixels into a byte, far past any Huffman file, still load.
TEST(DeclaredSize, ArithmeticCodedPicturesLoadAsTheirHuffmanTwins) {
    REQUIRE_PILLOW();
    REQUIRE_TOOL("cjpeg");
    TempDir dir;
    ASSERT_TRUE(RunPython(dir, R"PY(
import subprocess
from PIL import Image
Image.open(')PY" TARVIK_SOURCE_DIR R"PY(/samples/CAT.TGA').convert('RGB').save('photo.ppm')
with open('flat.ppm', 'wb') as f:
    f.write(b'P6\n8000 8000\n255\n')
    f.write(bytes(8000 * 8000 * 3))
def cjpeg(source, name, quality, *flags):
    with open(name, 'wb') as out:
        subprocess.run(['cjpeg', '-quality', quality] + list(flags) + [source], check=True,
                       stdout=out)
for kind, flags in (('baseline', []), ('progressive', ['-progressive'])):
    cjpeg('photo.ppm', 'huffman_' + kind + '.jpg', '80', *flags)
    cjpeg('photo.ppm', 'arith_' + kind + '.jpg', '80', '-arithmetic', *flags)
    cjpeg('flat.ppm', 'flat_arith_' + kind + '.jpg', '5', '-arithmetic', *flags)
)PY"));
    struct Decoded {
        PictureStatus status;
        int32_t width = 0, height = 0;
        size_t bytes = 0;
        bool arithmetic = false;  // its frame marker is SOF9 or SOF10
        std::vector<uint8_t> pixels;
    };
    auto decode = [&](const std::string& file) {
        Decoded d;
        const std::vector<uint8_t> bytes = ReadFile(dir / file);
        d.bytes = bytes.size();
        for (size_t i = 0; i + 1 < bytes.size(); ++i)
            d.arithmetic = d.arithmetic ||
                           (bytes[i] == 0xFF && (bytes[i + 1] == 0xC9 || bytes[i + 1] == 0xCA));
        auto decoder = MakePictureDecoder(PictureFormat::Jpeg);
        d.status = decoder->Open(bytes.data(), bytes.size());
        if (!d.status.ok()) return d;
        d.width = decoder->width;
        d.height = decoder->height;
        d.status = decoder->ReadRows(
            [](void* context, const uint8_t* row, int32_t) {
                auto& out = *static_cast<Decoded*>(context);
                out.pixels.insert(out.pixels.end(), row, row + 3 * out.width);
            },
            &d);
        return d;
    };
    for (const char* kind : {"baseline", "progressive"}) {
        const Decoded huffman = decode(std::string("huffman_") + kind + ".jpg");
        const Decoded arith = decode(std::string("arith_") + kind + ".jpg");
        ASSERT_TRUE(huffman.status.ok()) << kind << ": " << huffman.status.message;
        ASSERT_TRUE(arith.status.ok()) << kind << ": " << arith.status.message;
        EXPECT_TRUE(arith.arithmetic && !huffman.arithmetic) << kind;
        EXPECT_EQ(arith.width, huffman.width) << kind;
        EXPECT_EQ(arith.height, huffman.height) << kind;
        EXPECT_FALSE(huffman.pixels.empty()) << kind;
        EXPECT_TRUE(arith.pixels == huffman.pixels) << kind;

        const Decoded flat = decode(std::string("flat_arith_") + kind + ".jpg");
        ASSERT_TRUE(flat.status.ok())
            << kind << " (" << flat.bytes << " bytes): " << flat.status.message;
        EXPECT_TRUE(flat.arithmetic) << kind;
        EXPECT_LT(flat.bytes, 2000u) << kind << ": more than 32000 pixels a byte";
        EXPECT_EQ(flat.width, 8000) << kind;
        ASSERT_EQ(flat.pixels.size(), size_t{8000} * 8000 * 3) << kind;
        EXPECT_LT(*std::max_element(flat.pixels.begin(), flat.pixels.end()), 24)
            << kind << ": black at quality 5 is near black all over";
    }
}
