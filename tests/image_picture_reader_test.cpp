/*
 * Has Python, Pillow and ImageMagick write PNG and JPEG files into a temporary directory, then
 * compares what the loader puts in the image slots with reference pixels the same scripts save as
 * raw RGB. The first two tests load in this process: the script's log names the cases, a fresh
 * store sets the working size, the load fills a slot, and the slot's bytes are compared in BGR
 * order. Settings and slots are shared, so the store has to be renewed before a case of another
 * size. Damaged files go to the real program in a run of its own, where the exit code and output
 * can be checked. The last test calls the decoders directly and looks at the status they return.
 */
#include <gtest/gtest.h>

#include "image/image_loading.h"
#include "image/image_store.h"
#include "image/panel_scale.h"
#include "image/picture_decoder.h"
#include "image/picture_loader.h"
#include "tests/image_test_support.h"

using namespace image_test;

namespace {

// The generator's pictures: every PNG colour type, bit depth and interlacing, and every JPEG
// kind, each checked for its kind in the file itself, then Pillow's decoding of it composited
// on black (name.ref, raw RGB). Lines "LOAD name width height bound".
const char* kPictureKinds = R"PY(
import struct

def png_kind(name):
    d = open(name, 'rb').read()
    assert d[:8] == b'\x89PNG\r\n\x1a\n', name
    return d[24], d[25], d[28]          # bit depth, colour type, interlace

def jpeg_kind(name):
    d = open(name, 'rb').read()
    p = 2
    while True:
        assert d[p] == 0xFF, name
        marker = d[p + 1]
        if marker in (0xC0, 0xC1, 0xC2):
            return marker, d[p + 9]     # frame type, components
        p += 2 + struct.unpack('>H', d[p + 2:p + 4])[0]

def on_black(name):
    im = Image.open(name)
    if im.mode in ('I', 'I;16', 'I;16B'):          # 16-bit grey: its high byte
        g = (np.asarray(im).astype(np.uint32) >> 8).astype(np.uint8)
        rgb = np.stack([g, g, g], -1)
    else:
        rgba = np.asarray(im.convert('RGBA')).astype(np.uint32)
        rgb = ((rgba[..., :3] * rgba[..., 3:4] + 127) // 255).astype(np.uint8)
    open(name + '.ref', 'wb').write(rgb.tobytes())
    return rgb.shape[1], rgb.shape[0]

def listed(name, bound=0):
    w, h = on_black(name)
    print('LOAD', name, w, h, bound)

w, h = 37, 23
rgb = coord_picture(w, h)
y, x = np.mgrid[0:h, 0:w]
alpha = ((x * 7 + y * 11) * 3 % 256).astype(np.uint8)
alpha[0, :5] = 0
alpha[1, :5] = 255
grey = rgb[..., 1]
rgba = np.dstack([rgb, alpha])

# Pillow: 1-bit, grey, grey+alpha, palette, palette with transparency, RGB, RGBA, 16-bit grey.
Image.fromarray(grey > 100).save('pil_bits1.png');                   assert png_kind('pil_bits1.png') == (1, 0, 0)
Image.fromarray(grey).save('pil_grey8.png');                         assert png_kind('pil_grey8.png') == (8, 0, 0)
Image.fromarray(np.dstack([grey, alpha]), 'LA').save('pil_la8.png'); assert png_kind('pil_la8.png') == (8, 4, 0)
pal = palette_picture(w, h, colours=200)
pal.save('pil_palette.png');                                         assert png_kind('pil_palette.png')[1] == 3
pal.save('pil_palette_trns.png', transparency=bytes(range(0, 250, 5)) + b'\xff' * 150)
assert b'tRNS' in open('pil_palette_trns.png', 'rb').read()
Image.fromarray(rgb).save('pil_rgb8.png');                           assert png_kind('pil_rgb8.png') == (8, 2, 0)
Image.fromarray(rgba, 'RGBA').save('pil_rgba8.png');                 assert png_kind('pil_rgba8.png') == (8, 6, 0)
g16 = (x * 1771 + y * 2003 + 77).astype(np.uint16)
Image.fromarray(g16, 'I;16').save('pil_grey16.png');                 assert png_kind('pil_grey16.png') == (16, 0, 0)

# ImageMagick: 16-bit RGB, RGBA and grey+alpha, 2- and 4-bit grey, 8-bit palette, and Adam7
# interlacing of several kinds.
def raw16(a, name):
    open(name, 'wb').write(a.astype('>u2').tobytes())
c16 = np.dstack([x * 1733 + 5, y * 2801 + 9, (x * y * 97) % 65536]).astype(np.uint32) % 65536
a16 = (x * 1500 + y * 900).astype(np.uint32) % 65536
raw16(c16, 'c16.rgb'); raw16(np.dstack([c16, a16]), 'c16.rgba'); raw16(c16[..., 1], 'g16.gray')
size = ['-size', '%dx%d' % (w, h), '-depth', '16']
subprocess.run(['convert', *size, 'rgb:c16.rgb', 'PNG48:im_rgb16.png'], check=True)
subprocess.run(['convert', *size, 'rgba:c16.rgba', 'PNG64:im_rgba16.png'], check=True)
subprocess.run(['convert', *size, 'gray:g16.gray', '-define', 'png:color-type=0', 'im_grey16.png'], check=True)
assert png_kind('im_grey16.png') == (16, 0, 0)
assert png_kind('im_rgb16.png') == (16, 2, 0) and png_kind('im_rgba16.png') == (16, 6, 0)
raw16(np.dstack([c16[..., 0]] * 3 + [a16]), 'g16.rgba')
subprocess.run(['convert', *size, 'rgba:g16.rgba', '-define', 'png:color-type=4', '-define', 'png:bit-depth=16', 'im_la16.png'], check=True)
assert png_kind('im_la16.png') == (16, 4, 0), png_kind('im_la16.png')
magick_raw(np.dstack([grey // 64 * 85] * 3).astype(np.uint8), 'im_grey2.png', '-define', 'png:color-type=0', '-define', 'png:bit-depth=2')
assert png_kind('im_grey2.png') == (2, 0, 0), png_kind('im_grey2.png')
magick_raw(np.dstack([grey // 16 * 17] * 3).astype(np.uint8), 'im_grey4.png', '-define', 'png:color-type=0', '-define', 'png:bit-depth=4')
assert png_kind('im_grey4.png') == (4, 0, 0), png_kind('im_grey4.png')
magick_raw(np.asarray(pal.convert('RGB')), 'im_palette.png', '-define', 'png:color-type=3')
assert png_kind('im_palette.png')[1] == 3
magick_raw(rgb, 'im_rgb8_adam7.png', '-interlace', 'PNG');            assert png_kind('im_rgb8_adam7.png') == (8, 2, 1)
subprocess.run(['convert', 'pil_rgba8.png', '-interlace', 'PNG', 'im_rgba8_adam7.png'], check=True)
assert png_kind('im_rgba8_adam7.png') == (8, 6, 1)
subprocess.run(['convert', 'im_rgb16.png', '-interlace', 'PNG', 'PNG48:im_rgb16_adam7.png'], check=True)
assert png_kind('im_rgb16_adam7.png') == (16, 2, 1)
subprocess.run(['convert', 'pil_palette.png', '-interlace', 'PNG', 'PNG8:im_palette_adam7.png'], check=True)
assert png_kind('im_palette_adam7.png')[1:] == (3, 1)
for name in ['pil_bits1.png', 'pil_grey8.png', 'pil_la8.png', 'pil_palette.png', 'pil_palette_trns.png',
             'pil_rgb8.png', 'pil_rgba8.png', 'pil_grey16.png', 'im_rgb16.png', 'im_rgba16.png', 'im_grey16.png',
             'im_la16.png', 'im_grey2.png', 'im_grey4.png', 'im_palette.png', 'im_rgb8_adam7.png',
             'im_rgba8_adam7.png', 'im_rgb16_adam7.png', 'im_palette_adam7.png']:
    listed(name)

# JPEG: baseline and progressive, 4:2:0 and 4:4:4, grey and colour, from Pillow and ImageMagick.
photo = coord_picture(45, 31)
Image.fromarray(photo).save('pil_base420.jpg', quality=85);                 assert jpeg_kind('pil_base420.jpg') == (0xC0, 3)
Image.fromarray(photo).save('pil_base444.jpg', quality=95, subsampling=0); assert jpeg_kind('pil_base444.jpg') == (0xC0, 3)
Image.fromarray(photo).save('pil_prog.jpg', quality=85, progressive=True); assert jpeg_kind('pil_prog.jpg') == (0xC2, 3)
Image.fromarray(photo[..., 0]).save('pil_grey.jpg', quality=90);           assert jpeg_kind('pil_grey.jpg') == (0xC0, 1)
Image.fromarray(photo[..., 2]).save('pil_grey_prog.jpg', progressive=True); assert jpeg_kind('pil_grey_prog.jpg') == (0xC2, 1)
magick_raw(photo, 'im_base.jpg', '-quality', '80');                         assert jpeg_kind('im_base.jpg') == (0xC0, 3)
magick_raw(photo, 'im_prog.jpg', '-interlace', 'JPEG');                     assert jpeg_kind('im_prog.jpg') == (0xC2, 3)
magick_raw(photo, 'im_grey.jpg', '-colorspace', 'Gray');                    assert jpeg_kind('im_grey.jpg')[1] == 1
for name in ['pil_base420.jpg', 'pil_base444.jpg', 'pil_prog.jpg', 'pil_grey.jpg', 'pil_grey_prog.jpg',
             'im_base.jpg', 'im_prog.jpg', 'im_grey.jpg']:
    listed(name, BOUND)
)PY";

// One picture named by the generator's log. The name is relative to the temporary directory, and
// its reference pixels lie beside it under the same name with ".ref" added.
struct Listed {
    std::string name;
    int width = 0;
    int height = 0;
    // Largest difference allowed in a byte: 0 for PNG, kJpegBound for JPEG. A value of 0 also
    // turns on the FirstDifference check of the left slot, which needs an exact match.
    int bound = 0;
};

// Turns "LOAD pil_rgb8.png 37 23 0" into {pil_rgb8.png, 37, 23, 0}. Lines of another shape are
// skipped without an error, so the caller has to check how many files came back. Names must not
// contain spaces, since fields are split at white space.
std::vector<Listed> ParseListing(const std::string& log) {
    std::vector<Listed> files;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        // A new stream for each line keeps a short line from taking its missing fields out of the
        // next one, and keeps a failed read from stopping the lines after it.
        std::istringstream words(line);
        Listed f;
        std::string tag;
        // The tag is compared only after all five fields have been read, so a LOAD line with a
        // missing or non-numeric size or bound is dropped too.
        if (words >> tag >> f.name >> f.width >> f.height >> f.bound && tag == "LOAD")
            files.push_back(f);
    }
    return files;
}

// The largest difference of any byte, or -1 when the sizes differ.
int LargestDifference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
    if (got.size() != want.size()) return -1;
    int largest = 0;
    // Both bytes are promoted to int before the subtraction, so 3 against 250 gives -247 and
    // counts as 247 instead of wrapping round.
    for (size_t i = 0; i < got.size(); ++i) largest = std::max(largest, std::abs(got[i] - want[i]));
    return largest;
}

// JPEG pixels are held to this: Pillow decodes with the same libjpeg-turbo, the same IDCT and
// upsampling, so nothing but a change of those could differ.
constexpr int kJpegBound = 0;

// The Python text cannot see C++ constants, so the word BOUND in it stands for kJpegBound and is
// filled in here: "listed(name, BOUND)" becomes "listed(name, 0)". The preamble has to come first,
// because the script uses np, Image, coord_picture and magick_raw without defining them.
std::string Generator() {
    std::string kinds = kPictureKinds;
    // Replaces the first match only, and 5 is the length of the word. If the script lost the word,
    // find would return npos and replace would throw std::out_of_range.
    kinds.replace(kinds.find("BOUND"), 5, std::to_string(kJpegBound));
    return std::string(kPythonPreamble) + kinds;
}

}  // namespace

// Every kind of PNG and JPEG that Pillow and ImageMagick write loads, at its own size and as
// either image, to the pixels Pillow decodes (alpha composited on black).
TEST(ImagePictureReader, IndependentEncodersLoadAsPillowDecodes) {
    REQUIRE_PILLOW();
    // The generator runs convert for the 16-bit colour, low-depth grey and Adam7 files, so Pillow
    // alone is not enough here.
    REQUIRE_TOOL("convert");
    TempDir dir;
    std::string log;
    ASSERT_TRUE(RunPython(dir, Generator(), &log));
    std::vector<Listed> files = ParseListing(log);
    // 19 PNG files and 8 JPEG files. Add to this number when a picture is added to the script's
    // lists; otherwise a lost LOAD line would only shrink the loop below.
    EXPECT_EQ(files.size(), 27u) << log;
    for (const Listed& f : files) {
        // The script writes red first, while the slots are compared blue first.
        std::vector<uint8_t> want = RgbToBgr(ReadFile(dir / (f.name + ".ref")));
        // A missing or short reference stops the test here rather than showing up as a pixel
        // difference. A 37 by 23 picture needs 2553 bytes, a 45 by 31 one 4185.
        ASSERT_EQ(want.size(), 3u * f.width * f.height) << f.name;
        // With -1 for both sizes the working size comes from the picture, as the next assertions
        // check. The PNG and JPEG files differ in size, so each file needs a store of its own.
        FreshStore(-1, -1);
        LoadPicture(dir / f.name, 1);
        ASSERT_EQ(settings.workWidth, f.width) << f.name;
        ASSERT_EQ(settings.workHeight, f.height) << f.name;
        // The vertical panel scale follows the height just loaded: 23 rows give about 0.0767, 31
        // rows about 0.1033.
        EXPECT_FLOAT_EQ(panelScale.y, f.height / 300.0f) << f.name;
        EXPECT_LE(LargestDifference(SlotBytes(SlotLeft), want), f.bound) << f.name;
        if (f.bound == 0) {
            EXPECT_EQ(FirstDifference(SlotBytes(SlotLeft), want, f.width), "") << f.name;
        }
        // The store is deliberately not renewed: the right slot is filled at the working size the
        // left load has set, which is this picture's own size, so no resampling comes in.
        LoadPicture(dir / f.name, 2);
        EXPECT_LE(LargestDifference(SlotBytes(SlotRight), want), f.bound) << f.name << " right";
    }
}

// Resampled to a working size of their own, by the same rule as TGA and GIF pictures, through
// the loader's own choice: a PNG named .tga and a JPEG named .gif load by their content.
TEST(ImagePictureReader, ResampledLoadsFollowTheRuleWhateverTheName) {
    REQUIRE_PILLOW();
    TempDir dir;
    // The script computes the expected pixels itself. Columns use a step in thousandths: for width
    // 61 it is int(37 / 61 * 1000) = 606, so column 60 reads source column 606 * 60 // 1000 = 36.
    // When rows shrink, later source rows overwrite earlier ones: for height 11, source rows 0, 1
    // and 2 all map to row 0, and row 2 stays. When they grow, source rows repeat: for height 40,
    // source row 1 fills rows 1 and 2. A row that none reaches stays black.
    std::string program = std::string(kPythonPreamble) + R"PY(
import shutil
rgb = coord_picture(37, 23)
Image.fromarray(rgb).save('pic.png')
shutil.copy('pic.png', 'png_named.tga')
Image.fromarray(coord_picture(37, 23, seed=4)).save('pic.jpg', quality=90)
shutil.copy('pic.jpg', 'jpeg_named.gif')
ref = {'png': rgb, 'jpg': np.asarray(Image.open('pic.jpg').convert('RGB'))}
for (w, h) in [(20, 11), (50, 40), (61, 17), (1, 23)]:
    sw, sh = 37, 23
    step = int(sw / w * 1000)
    cols = [step * x // 1000 for x in range(w)]
    rows = [-1] * h
    if sh > h:
        for r in range(sh):
            t = int(h / sh * r)
            if t < h: rows[t] = r
    else:
        n = 0
        for r in range(sh):
            limit = int(h / sh * (r + 1))
            while n < limit and n < h: rows[n] = r; n += 1
    for kind, src in ref.items():
        out = np.zeros((h, w, 3), np.uint8)
        for t in range(h):
            if rows[t] >= 0: out[t] = src[rows[t]][cols]
        open('want_%s_%dx%d.rgb' % (kind, w, h), 'wb').write(out.tobytes())
    print(w, h)
)PY";
    std::string log;
    ASSERT_TRUE(RunPython(dir, program, &log));
    std::istringstream sizes(log);
    int w = 0, h = 0, cases = 0;
    // Each log line is a size such as "20 11". The sizes shrink both ways, grow both ways, widen
    // while shortening, and take one column at unchanged height, so both row rules are used.
    // Reading stops at the first text that is not a number, which the count after the loop would
    // show.
    while (sizes >> w >> h) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        // Unlike the test above, the working size is fixed before loading, which makes both
        // pictures resample to it.
        FreshStore(w, h);
        LoadImages(dir / "png_named.tga", dir / "jpeg_named.gif");
        std::vector<uint8_t> png = RgbToBgr(ReadFile(dir / ("want_png_" + size + ".rgb")));
        // This reference starts from Pillow's decoding of the JPEG, not from the array it was
        // saved from, so the loss of JPEG compression does not count as a difference.
        std::vector<uint8_t> jpeg = RgbToBgr(ReadFile(dir / ("want_jpg_" + size + ".rgb")));
        EXPECT_EQ(FirstDifference(SlotBytes(SlotLeft), png, w), "") << size;
        EXPECT_LE(LargestDifference(SlotBytes(SlotRight), jpeg), kJpegBound) << size;
        ++cases;
    }
    EXPECT_EQ(cases, 4);
}

// Damaged, truncated and refused pictures end the real program with a clear message and exit
// code 1, as the left or the right image; nothing crashes or hangs.
TEST(ImagePictureReader, DamagedPicturesEndWithTheirMessage) {
    REQUIRE_PILLOW();
    TempDir dir;
    // Each file breaks one thing. Twenty bytes of PNG end just after the width in the header. For
    // bad_crc.png the IDAT length, read from the four bytes before the name, leads to the first
    // checksum byte; bad_data.png changes a byte of the compressed data instead. The XOR with 0x55
    // is certain to change the byte. In garbage.jpg every seventh byte after the scan header
    // becomes 0xFF or 0xD3, so false markers turn up in the pixel data. cmyk.jpg is whole, and is
    // refused for its colour space.
    std::string program = std::string(kPythonPreamble) + R"PY(
import zlib, struct
rgb = coord_picture(64, 48)
Image.fromarray(rgb).save('good.png')
Image.fromarray(rgb).save('good.jpg', quality=90)
Image.fromarray(rgb).save('prog.jpg', quality=90, progressive=True)
png = open('good.png', 'rb').read()
jpg = open('good.jpg', 'rb').read()
prog = open('prog.jpg', 'rb').read()
open('cut_header.png', 'wb').write(png[:20])
open('cut_data.png', 'wb').write(png[:len(png) // 2])
i = png.index(b'IDAT')
bad = bytearray(png); bad[i + 4 + struct.unpack('>I', png[i - 4:i])[0]] ^= 0x55
open('bad_crc.png', 'wb').write(bytes(bad))
bad = bytearray(png); bad[i + 10] ^= 0x55
open('bad_data.png', 'wb').write(bytes(bad))
bad = bytearray(png); bad[16:20] = struct.pack('>I', 0)
open('zero_width.png', 'wb').write(bytes(bad))
open('sig_only.png', 'wb').write(png[:8])
open('cut_header.jpg', 'wb').write(jpg[:40])
open('cut_data.jpg', 'wb').write(jpg[:len(jpg) // 2])
open('cut_prog.jpg', 'wb').write(prog[:len(prog) // 2])
sos = jpg.index(b'\xff\xda')
bad = bytearray(jpg)
for k in range(sos + 40, len(jpg) - 10, 7): bad[k] = 0xFF if k % 2 else 0xD3
open('garbage.jpg', 'wb').write(bytes(bad))
Image.fromarray(rgb).convert('CMYK').save('cmyk.jpg')
)PY";
    ASSERT_TRUE(RunPython(dir, program));
    struct Case {
        const char* file;
        // Matched as the start of the reason, so it may stop before text that can vary, as for
        // garbage.jpg. An empty one asks only for the fixed words before it.
        const char* reason;  // what the message says after "<file> cannot be loaded: "
    } cases[] = {
        {"cut_header.png", ""},
        {"cut_data.png", "the file ends before the picture does!\n"},
        {"bad_crc.png", "IDAT: CRC error!\n"},
        {"bad_data.png", ""},
        {"zero_width.png", ""},
        {"sig_only.png", "the file ends before the picture does!\n"},
        {"cut_header.jpg", ""},
        {"cut_data.jpg", "damaged or incomplete (Premature end of JPEG file)!\n"},
        {"cut_prog.jpg", "damaged or incomplete (Premature end of JPEG file)!\n"},
        {"garbage.jpg", "damaged or incomplete ("},
        {"cmyk.jpg", "CMYK JPEG pictures are not supported!\n"},
    };
    for (const Case& c : cases) {
        for (int side = 1; side <= 2; ++side) {
            // The partner is a good picture, so the failure can only come from the file under
            // test. On side 2 it is a JPEG, which has to load before the bad file is reached.
            std::string words =
                side == 1 ? std::string(c.file) + " good.png" : std::string("good.jpg ") + c.file;
            RunResult run = RunTarvik(dir, words, "TARVIK_SCRIPT=");
            const std::string message = std::string(c.file) + " cannot be loaded: " + c.reason;
            EXPECT_EQ(run.exitCode, 1) << c.file << " side " << side << "\n" << run.output;
            EXPECT_NE(run.output.find(message), std::string::npos)
                << c.file << " side " << side << "\n"
                << run.output;
            if (side == 2) {
                // The message must come straight after this progress line, which shows that the
                // left picture was accepted and that nothing else was printed in between.
                EXPECT_NE(run.output.find("Loading right image...\n" + message), std::string::npos)
                    << run.output;
            }
        }
    }
}

// The decoders answer with a reason and never end the run: a table of bytes they must refuse.
TEST(ImagePictureReader, DecodersRefuseWithAReason) {
    const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // The start of image marker, then an APP0 marker and its length of 16, with none of the
    // segment's content after it.
    const std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        // Picks the decoder, whatever the bytes are, so that the last two cases can hand each
        // decoder the other format.
        bool png;
    } cases[] = {
        {"empty as PNG", {}, true},
        {"empty as JPEG", {}, false},
        {"PNG signature alone", png, true},
        {"JPEG start alone", jpeg, false},
        {"JPEG bytes to the PNG decoder", jpeg, true},
        {"PNG bytes to the JPEG decoder", png, false},
    };
    for (const Case& c : cases) {
        auto decoder = MakePictureDecoder(c.png ? PictureFormat::Png : PictureFormat::Jpeg);
        // For the empty cases data() may be null with a size of 0, so Open has to refuse by the
        // size before it reads a byte.
        const PictureStatus status = decoder->Open(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(status.problem, PictureProblem::Undecodable) << c.name;
        // rfind from position 0 tests how the message starts. The "%s" is still in place because
        // the decoder is given bytes and no file name; the name goes in later.
        EXPECT_EQ(status.message.rfind("%s cannot be loaded: ", 0), 0u) << c.name;
        // The text compared with is the message with no reason in it, 23 characters long, so a
        // longer one must say something between the colon and the end.
        EXPECT_GT(status.message.size(), std::string("%s cannot be loaded: !\n").size()) << c.name;
        // A refused picture must leave no size behind, so a caller cannot take a half-read header
        // for a usable one.
        EXPECT_EQ(decoder->width, 0) << c.name;
        EXPECT_EQ(decoder->height, 0) << c.name;
    }
}
