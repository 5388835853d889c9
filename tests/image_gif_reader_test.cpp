/*
 * Tests GIF loading at three levels: ReadGif against pixels decoded by Pillow, the whole program
 * against files it must refuse, and DecodeLzw against streams of codes written by hand. For the
 * first two, Python scripts build the files in a temporary directory; the loading tests then read
 * the printed listing to learn which files to load and at what size. Loads share the global
 * settings and picture slots, so FreshStore has to come before the first image, and the second
 * image is then loaded into the working size already set. The decoder tests need no files:
 * CodeStream packs the codes, and Decode runs them and collects the pixels.
 */
#include <gtest/gtest.h>

#include "image/gif_lzw.h"
#include "image/image_store.h"
#include "image/panel_scale.h"
#include "image/picture_loader.h"
#include "tests/image_test_support.h"

using namespace image_test;

namespace {

// Files that must load, each listed by the generator as "name width height" after Pillow's
// decoding of it was written to name.ref.
struct Listed {
    std::string name;
    int width = 0;
    int height = 0;
};

// Lines that do not have the tag, a name and two numbers are passed over, so other output in the
// log does no harm. A malformed entry vanishes the same way, which is why the caller checks the
// count.
std::vector<Listed> ParseListing(const std::string& log) {
    std::vector<Listed> files;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        Listed f;
        std::string tag;
        if (words >> tag >> f.name >> f.width >> f.height && tag == "LOAD") files.push_back(f);
    }
    return files;
}

// Loads one file into both slots and compares each with the reference. The asserts return from
// this helper alone, so a bad file does not keep the caller from trying the next one.
void ExpectLoadsAsReference(const TempDir& dir, const Listed& f) {
    std::vector<uint8_t> want = RgbToBgr(ReadFile(dir / (f.name + ".ref")));
    // Three bytes a pixel; a reference of another size would make the comparisons below
    // meaningless.
    ASSERT_EQ(want.size(), 3u * f.width * f.height) << f.name;
    FreshStore(-1, -1);
    ReadGif(dir / f.name, 1);
    ASSERT_EQ(settings.workWidth, f.width) << f.name;
    ASSERT_EQ(settings.workHeight, f.height) << f.name;
    EXPECT_EQ(FirstDifference(SlotBytes(SlotLeft), want, f.width), "") << f.name << " as image 1";
    // No FreshStore in between: the second image meets the working size the first one set. It is
    // the same file, so it must arrive without resampling.
    ReadGif(dir / f.name, 2);
    EXPECT_EQ(FirstDifference(SlotBytes(SlotRight), want, f.width), "") << f.name << " as image 2";
}

}  // namespace

// GIF87a and GIF89a files from Pillow, ImageMagick and giflib, and files of our own in every
// structural variant the format allows, load to exactly the pixels Pillow decodes from them.
TEST(ImageGifReader, IndependentEncodersLoadAsPillowDecodes) {
    REQUIRE_PILLOW();
    REQUIRE_TOOL("convert");
    REQUIRE_TOOL("gif2rgb");
    REQUIRE_TOOL("gifbuild");
    TempDir dir;
    // The helper `listed` checks version and code size before it prints a file, so an encoder that
    // starts writing another variant stops the script instead of silently weakening the test. In
    // own_local.gif the two palettes differ, so using the global table would show as wrong
    // colours; the 192 bytes of the local one are 64 entries, matching the 64 colours. The noise
    // files are profiled as well, to prove that the code table really fills up, with and without a
    // clear code at that point.
    std::string program = std::string(kPythonPreamble) + kPythonGifKit + R"PY(
def listed(name, version, min_code=8):
    data = open(name, 'rb').read()
    assert data[:6] == b'GIF' + version, (name, data[:6])
    assert image_data(name)[0] == min_code, name
    im = Image.open(name)
    reference(name)
    print('LOAD', name, im.size[0], im.size[1])

# Pillow: GIF87a, and GIF89a with application, comment and graphic control extensions and a
# 16-entry global table (Pillow writes code size 8 whatever the table size).
pic = palette_picture(37, 23)
pic.save('pil87.gif', interlace=False)
listed('pil87.gif', b'87a')
small = palette_picture(41, 19, colours=16, seed=9)
small.save('pil89_small_table.gif', interlace=False, comment=b'made by Pillow', duration=80, loop=0)
listed('pil89_small_table.gif', b'89a')
palette_picture(1500, 7, seed=4).save('pil87_wide.gif', interlace=False)
listed('pil87_wide.gif', b'87a')

# ImageMagick, from raw pixels of 256 colours: GIF89a (graphic control) and GIF87a.
rgb = np.asarray(pic.convert('RGB'))
magick_raw(rgb, 'im89.gif')
listed('im89.gif', b'89a')
subprocess.run(['convert', '-size', '37x23', '-depth', '8', 'rgb:im89.gif.rgb', 'GIF87:im87.gif'], check=True)
listed('im87.gif', b'87a')

# giflib: gif2rgb writes GIF87a; gifbuild rebuilds its dump as GIF89a with a comment and a
# graphic control block, and once more with the table moved into the image (local table only).
open('gl.rgb', 'wb').write(rgb.tobytes())
subprocess.run('gif2rgb -s 37 23 -1 gl.rgb > gl87.gif', shell=True, check=True)
listed('gl87.gif', b'87a')
dump = subprocess.run(['gifbuild', '-d', 'gl87.gif'], check=True, capture_output=True, text=True).stdout
head, rest = dump.split('image # 1', 1)
ext = ('comment\n"made by giflib"\nend\n\ngraphics control\n\tdisposal mode 0\n\tuser input flag off\n'
       '\tdelay 10\n\ttransparent index -1\nend\n\n')
open('gl89.txt', 'w').write(head + ext + 'image # 1' + rest)
subprocess.run('gifbuild gl89.txt > gl89.gif', shell=True, check=True)
listed('gl89.gif', b'89a')
screen_map = head[head.index('screen map'):]
geometry, bits = rest.split('image bits', 1)
open('gl89_local.txt', 'w').write(head[:head.index('screen map')] + ext + 'image # 1' + geometry +
                                  screen_map.replace('screen map', 'image map') + 'image bits' + bits)
subprocess.run('gifbuild gl89_local.txt > gl89_local.gif', shell=True, check=True)
assert not (open('gl89_local.gif', 'rb').read()[10] & 0x80)
listed('gl89_local.gif', b'89a')

# Our own: a local table that overrides a global one, every kind of extension block, extra
# pixels after the last row, data that stops after the last row without end code or block
# terminator.
w, h = 29, 17
index = np.asarray(palette_picture(w, h, colours=64, seed=5)).tobytes()
gpal = [(i * 11) & 255 for i in range(768)]
lpal = [(255 - i * 3) & 255 for i in range(192)]
write_gif('own_local.gif', w, h, index, gpal=gpal, lpal=lpal)
listed('own_local.gif', b'89a')
exts = [(0xF9, [b'\x00\x05\x00\x00']), (0xFE, [b'one', b'two blocks']),
        (0xFF, [b'NETSCAPE2.0', b'\x01\x00\x00']), (0x01, [bytes(12), b'plain text'])]
write_gif('own_extensions.gif', w, h, index, gpal=gpal, exts=exts)
listed('own_extensions.gif', b'89a')
write_gif('own_extra_pixels.gif', w, h, index + bytes(range(200)), gpal=gpal, version=b'87a')
listed('own_extra_pixels.gif', b'87a')
write_gif('own_no_end.gif', w, h, index, gpal=gpal, end_code=False, terminator=False, trailer=False)
listed('own_no_end.gif', b'89a')

# A large noisy picture fills the table to 4096 entries: Pillow, ImageMagick and giflib send a
# clear code at the full table; our own file once with, once without (the table stays full).
rng = np.random.default_rng(11)
noise = rng.integers(0, 256, (768, 1024), dtype=np.uint8)
npal = list(rng.integers(0, 256, 768, dtype=np.uint8).tobytes())
nim = Image.fromarray(noise, 'P'); nim.putpalette(npal)
nim.save('noise_pil.gif', interlace=False)
nrgb = np.asarray(nim.convert('RGB'))
magick_raw(nrgb, 'noise_im.gif')
open('noise.rgb', 'wb').write(nrgb.tobytes())
subprocess.run('gif2rgb -s 1024 768 -1 noise.rgb > noise_gl.gif', shell=True, check=True)
write_gif('noise_own_clear.gif', 1024, 768, noise.tobytes(), gpal=npal, version=b'87a')
write_gif('noise_own_no_clear.gif', 1024, 768, noise.tobytes(), gpal=npal, clear_at_full=False)
for name, version in [('noise_pil.gif', b'87a'), ('noise_im.gif', b'89a'), ('noise_gl.gif', b'87a'),
                      ('noise_own_clear.gif', b'87a'), ('noise_own_no_clear.gif', b'89a')]:
    largest, clears_at_full, codes_at_full = lzw_profile(name)
    assert largest >= 4095, (name, largest)
    if 'no_clear' in name:
        assert largest == 4096 and clears_at_full == 0 and codes_at_full > 100000, (name, clears_at_full, codes_at_full)
    else:
        assert clears_at_full > 100, (name, clears_at_full)
    listed(name, version)
)PY";
    std::string log;
    ASSERT_TRUE(RunPython(dir, program, &log));
    std::vector<Listed> files = ParseListing(log);
    // Three files from Pillow, two from ImageMagick, three from giflib, four of our own and five
    // of noise. A file added to the script has to be added to this count.
    EXPECT_EQ(files.size(), 17u) << log;
    for (const Listed& f : files) ExpectLoadsAsReference(dir, f);
}

// Resampled GIF loads follow the same rule as TGA loads (top-down): compared with Pillow's
// nearest-neighbour picture of the rule's own rows and columns; every working row is filled.
TEST(ImageGifReader, ResampledLoadsFollowTheRule) {
    REQUIRE_PILLOW();
    TempDir dir;
    // Columns step in thousandths: 37 to 20 gives a step of 1850, so column 19 reads 35150 / 1000
    // = 35. When rows shrink, later source rows overwrite earlier ones: for 23 to 11, rows 0, 1
    // and 2 all map to target 0 and row 2 stays. When rows grow, each source row fills up to a
    // limit: for 23 to 40, row 0 fills target 0 and row 1 fills targets 1 and 2. The last source
    // row fills to the end, so rounding down cannot leave a gap. Files are named by target size,
    // so no two cases may share one.
    std::string program = std::string(kPythonPreamble) + R"PY(
for (sw, sh, w, h) in [(37, 23, 20, 11), (37, 23, 50, 40), (37, 23, 61, 17), (37, 23, 29, 31),
                      (37, 23, 74, 46), (37, 23, 1, 23), (37, 23, 1100, 3),
                      (47, 47, 48, 48), (11, 11, 15, 15)]:
    pic = palette_picture(sw, sh)
    pic.save('pic_%dx%d.gif' % (w, h), interlace=False)
    rgb = np.asarray(pic.convert('RGB'))
    step = int(sw / w * 1000)
    cols = [step * x // 1000 for x in range(w)]
    rows = [-1] * h
    if sh == h: rows = list(range(h))
    elif sh > h:
        for r in range(sh):
            t = int(h / sh * r)
            if t < h: rows[t] = r
    else:
        n = 0
        for r in range(sh):
            limit = h if r == sh - 1 else int(h / sh * (r + 1))
            while n < limit and n < h: rows[n] = r; n += 1
    assert min(rows) >= 0, 'the rule leaves a row unfilled'
    out = np.zeros((h, w, 3), np.uint8)
    for t in range(h):
        if rows[t] >= 0: out[t] = rgb[rows[t]][cols]
    open('want_%dx%d.rgb' % (w, h), 'wb').write(out.tobytes())
    print(w, h)
)PY";
    std::string log;
    ASSERT_TRUE(RunPython(dir, program, &log));
    std::istringstream sizes(log);
    int w = 0, h = 0, cases = 0;
    while (sizes >> w >> h) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        const std::string gif = dir / ("pic_" + size + ".gif");
        FreshStore(w, h);
        ReadGif(gif, 1);
        std::string name = "want_" + size + ".rgb";
        std::vector<uint8_t> want = RgbToBgr(ReadFile(dir / name));
        EXPECT_EQ(FirstDifference(SlotBytes(SlotLeft), want, w), "") << w << "x" << h;
        // The scale follows the working width, not the width of the GIF: 20 / 300 in the first
        // case.
        EXPECT_FLOAT_EQ(panelScale.x, w / 300.0f);
        ReadGif(gif, 2);
        EXPECT_EQ(FirstDifference(SlotBytes(SlotRight), want, w), "")
            << w << "x" << h << " image 2";
        ++cases;
    }
    // The loop ends at the first thing that is not a number, so stray output would cut the run
    // short without this count.
    EXPECT_EQ(cases, 9);
}

// Every refusal, run as the real program: its message, exit code 5 (4 for a missing file),
// never a hang. An interlaced GIF or one of fewer colours is refused only when giflib cannot
// read it either.
TEST(ImageGifReader, RefusalsEndTheProgramWithTheirMessage) {
    REQUIRE_PILLOW();
    REQUIRE_TOOL("convert");
    TempDir dir;
    // The offsets follow from a 13-byte start and a 768-byte table: the image descriptor begins at
    // 781, its width is at 5 and its flags at 9 within it, and code data begins 11 bytes in. So
    // zero_size.gif clears the width, garbage_data.gif keeps everything up to the code size, and
    // cut_in_table.gif ends after 387 of the 768 table bytes. In few_pixels.gif 453 pixels are
    // encoded where 29x17 needs 493.
    std::string program = std::string(kPythonPreamble) + kPythonGifKit + R"PY(
pic = palette_picture(37, 23)
pic.save('good.gif', interlace=False)
pic.save('interlaced.gif')                       # Pillow interlaces by default
assert open('interlaced.gif', 'rb').read()[13 + 3 * 256 + 9] & 0x40
subprocess.run(['convert', '-size', '37x23', 'xc:red', '-fill', 'blue', '-draw',
                'rectangle 3,4 10,12', 'four_colours.gif'], check=True)
assert image_data('four_colours.gif')[0] < 8
# Refused by the original reader, read by giflib when whole: cut short, they keep the refusal.
for name in ('interlaced', 'four_colours'):
    whole = open(name + '.gif', 'rb').read()
    open(name + '_cut.gif', 'wb').write(whole[:len(whole) * 2 // 3])
w, h = 29, 17
index = np.asarray(palette_picture(w, h, colours=64)).tobytes()
gpal = [(i * 11) & 255 for i in range(768)]
write_gif('no_table.gif', w, h, index)
write_gif('few_pixels.gif', w, h, index[:w * h - 40], gpal=gpal)
write_gif('no_image.gif', w, h, index, gpal=gpal)
data = open('no_image.gif', 'rb').read()
open('no_image.gif', 'wb').write(data[:13 + 768] + b'\x3b')
good = open('good.gif', 'rb').read()
open('cut_in_table.gif', 'wb').write(good[:400])
open('cut_in_data.gif', 'wb').write(good[:len(good) // 2])
rng = np.random.default_rng(2)
open('garbage_data.gif', 'wb').write(good[:13 + 768 + 11] + rng.integers(0, 256, 3000, dtype=np.uint8).tobytes())
open('zero_size.gif', 'wb').write(good[:13 + 768 + 5] + b'\0\0' + good[13 + 768 + 7:])
open('not_gif.gif', 'wb').write(b'\0\0\2' + bytes(40))
open('short.gif', 'wb').write(b'GI')
)PY";
    ASSERT_TRUE(RunPython(dir, program));
    // An empty message marks a file whose outcome is open; it gets a looser check on the exit code
    // and is tried as the left image alone.
    struct Case {
        const char* file;
        std::string message;
        int exitCode = 5;
    } cases[] = {
        {"missing.gif", "Cannot open file missing.gif\n", 4},
        {"not_gif.gif", "The file you specified is not in the GIF or TGA format!\n"},
        {"short.gif", "The file you specified is not in the GIF or TGA format!\n"},
        {"interlaced_cut.gif",
         "Interlaced GIF images are not supported!\nPlease read TARVIK.DOC for more "
         "information.\n"},
        {"four_colours_cut.gif", "GIF files must be 256 colors!\n"},
        {"no_table.gif", "no_table.gif has no color table!\n"},
        {"zero_size.gif", "zero_size.gif has no pixels!\n"},
        {"few_pixels.gif", "few_pixels.gif is damaged or incomplete!\n"},
        {"no_image.gif", "no_image.gif is damaged or incomplete!\n"},
        {"cut_in_table.gif", "cut_in_table.gif is damaged or incomplete!\n"},
        {"cut_in_data.gif", "cut_in_data.gif is damaged or incomplete!\n"},
        // Noise where the codes should be decodes to noise or is refused; either way it ends.
        {"garbage_data.gif", ""},
    };
    // Refusals wait for a key that no one types: no script, so the wait returns at once.
    const std::string noScript = "TARVIK_SCRIPT=";
    for (const Case& c : cases) {
        RunResult left = RunTarvik(dir, std::string(c.file) + " good.gif", noScript);
        if (c.message.empty()) {
            // Loaded as noise, the screen then has no input and the run ends with code 3.
            EXPECT_TRUE(left.exitCode == 5 || left.exitCode == 3) << c.file << "\n" << left.output;
            continue;
        }
        EXPECT_EQ(left.exitCode, c.exitCode) << c.file << "\n" << left.output;
        EXPECT_NE(left.output.find(c.message), std::string::npos) << c.file << "\n" << left.output;
        RunResult right = RunTarvik(dir, std::string("good.gif ") + c.file, noScript);
        EXPECT_EQ(right.exitCode, c.exitCode) << c.file << " (right)\n" << right.output;
        // The message must directly follow the line for the right image, which proves that
        // good.gif got through as the left one and the refusal belongs to the second file.
        EXPECT_NE(right.output.find("Loading right image...\n" + c.message), std::string::npos)
            << c.file << " (right)\n"
            << right.output;
    }
}

namespace {

// Codes of chosen sizes, least significant bit first, in data sub-blocks.
struct CodeStream {
    std::vector<uint8_t> bytes;
    uint32_t accumulator = 0;
    int bits = 0;
    // New bits go above those still waiting, and full bytes leave from the bottom. Put(256, 9)
    // emits 00 and keeps one bit set; Put(5, 9) then makes 5 << 1 | 1 = 0B, emits that and keeps
    // two zero bits. At most 7 bits wait between calls, so a 12-bit code needs 19 and cannot
    // overflow the accumulator.
    void Put(int code, int size) {
        accumulator |= static_cast<uint32_t>(code) << bits;
        bits += size;
        while (bits >= 8) {
            bytes.push_back(static_cast<uint8_t>(accumulator & 0xFF));
            accumulator >>= 8;
            bits -= 8;
        }
    }
    // Pads the last partial byte with zero bits and cuts the data into blocks of at most 255, the
    // most a length byte can hold: 300 bytes become blocks of 255 and 45, then the zero
    // terminator. It works on a copy, so the stream itself is left unchanged.
    std::vector<uint8_t> Blocks(bool terminator = true) {
        std::vector<uint8_t> data = bytes;
        if (bits > 0) data.push_back(static_cast<uint8_t>(accumulator & 0xFF));
        std::vector<uint8_t> out;
        for (size_t i = 0; i < data.size(); i += 255) {
            size_t n = std::min<size_t>(255, data.size() - i);
            out.push_back(static_cast<uint8_t>(n));
            out.insert(out.end(), data.begin() + i, data.begin() + i + n);
        }
        if (terminator) out.push_back(0);
        return out;
    }
};

struct Decoded {
    LzwResult result = LzwResult::EndCode;
    std::vector<uint8_t> pixels;
};

// Row callback for Decode. Its rows are one pixel wide, so the first index is the whole row; the
// context is the vector that gathers the pixels.
void Collect(void* context, const uint8_t* indices, int32_t) {
    static_cast<std::vector<uint8_t>*>(context)->push_back(indices[0]);
}

// Decodes into rows one pixel wide, so each pixel completes a row and reaches Collect at once, and
// pixels decoded before an early end can still be compared. The height of 1 << 20 is far above the
// few thousand pixels these tests produce, so the picture never fills up and the result tells how
// the codes themselves ended.
Decoded Decode(const std::vector<uint8_t>& blocks) {
    ByteInput in(blocks.data(), blocks.size());
    std::vector<uint16_t> prefix(kLzwTableEntries);
    std::vector<uint8_t> suffix(kLzwTableEntries), stack(kLzwTableEntries);
    Decoded d;
    uint8_t row = 0;
    GifRows rows;
    rows.indices = &row;
    rows.width = 1;
    rows.height = 1 << 20;
    rows.complete = Collect;
    rows.context = &d.pixels;
    GifBitReader bits;
    bits.in = &in;
    d.result = DecodeLzw(bits, prefix.data(), suffix.data(), stack.data(), rows);
    return d;
}

}  // namespace

// The decoder's own cases, from codes written with explicit sizes.
TEST(ImageGifLzw, CodeSizesStringsAndTableLimits) {
    TempDir dir;
    {
        // A code equal to slot: the previous string plus its own first pixel.
        CodeStream s;
        // With 8-bit pixels, 256 is the clear code and 257 the end code, so the first free entry
        // is 258. The first code after a clear defines nothing, having no previous string. The
        // three strings of 1, 2 and 3 pixels make the six fives expected.
        s.Put(256, 9);
        s.Put(5, 9);
        s.Put(258, 9);  // defined by itself: 5 5
        s.Put(259, 9);  // 5 5 5
        s.Put(257, 9);
        Decoded d = Decode(s.Blocks());
        EXPECT_EQ(d.result, LzwResult::EndCode);
        EXPECT_EQ(d.pixels, std::vector<uint8_t>({5, 5, 5, 5, 5, 5}));
    }
    {
        // A clear code directly followed by the end code: no pixels.
        CodeStream s;
        // An empty stream that is properly closed counts as a normal end, not as damage.
        s.Put(256, 9);
        s.Put(257, 9);
        Decoded d = Decode(s.Blocks());
        EXPECT_EQ(d.result, LzwResult::EndCode);
        EXPECT_TRUE(d.pixels.empty());
    }
    {
        // Literals only: codes 1..255 after the clear are 9 bits (slot reaches 512 with the
        // 255th), then 10 bits up to slot 1024, 11 up to 2048, 12 after; at slot 4096 the table
        // stays as it is, so code 4095 still means the pair it was given; a clear starts over.
        CodeStream s;
        std::vector<uint8_t> want;
        // Stays within 0 to 255, so it never yields a control code. Neighbouring values differ by
        // 7 or 8, and the k / 256 term shifts the pattern by one after 256 steps so that it does
        // not simply repeat.
        auto literal = [](int k) { return static_cast<uint8_t>((k * 7 + k / 256) & 0xFF); };
        s.Put(256, 9);
        int k = 1;
        // From the second literal on, literal k defines entry 256 + k from literals k - 1 and k.
        // So k = 255 fills entry 511 and the next code needs 10 bits, and k = 3839 fills 4095, the
        // last one. The 50 further literals arrive at a full table and must neither change an
        // entry nor widen the codes.
        for (; k <= 3839 + 50; ++k) {
            int size = k <= 255 ? 9 : k <= 767 ? 10 : k <= 1791 ? 11 : 12;
            s.Put(literal(k), size);
            want.push_back(literal(k));
        }
        s.Put(4095, 12);  // entry 4095: literals 3838 and 3839
        want.push_back(literal(3838));
        want.push_back(literal(3839));
        s.Put(258, 12);  // entry 258: literals 1 and 2
        want.push_back(literal(1));
        want.push_back(literal(2));
        // The clear code is still sent at the old width of 12 bits; the 9-bit size applies from
        // the code after it.
        s.Put(256, 12);
        s.Put(9, 9);
        s.Put(258, 9);  // after the clear, 258 is being defined: 9 9
        want.insert(want.end(), {9, 9, 9});
        s.Put(257, 9);
        Decoded d = Decode(s.Blocks());
        EXPECT_EQ(d.result, LzwResult::EndCode);
        // The sizes have to agree before the loop indexes both vectors by the same position.
        ASSERT_EQ(d.pixels.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(d.pixels[i], want[i]) << "pixel " << i;
    }
    {
        // The data ends (terminator block) before the end code.
        CodeStream s;
        // Three codes take 27 bits, so the last byte carries 5 bits of padding, too few to pass
        // for a fourth code. The two pixels decoded so far must still have been delivered.
        s.Put(256, 9);
        s.Put(1, 9);
        s.Put(2, 9);
        Decoded d = Decode(s.Blocks());
        EXPECT_EQ(d.result, LzwResult::DataEnded);
        EXPECT_EQ(d.pixels, std::vector<uint8_t>({1, 2}));
    }
    {
        // Codes beyond slot make two entries prefix each other; a code into that loop ends the
        // decoding as damaged instead of running for ever or past the stack.
        CodeStream s;
        s.Put(256, 9);
        s.Put(4, 9);
        for (int i = 0; i < 40; ++i) s.Put(4, 9);  // slot 258 + 40 = 298
        s.Put(4, 9);                               // slot 299
        // At this point 299 is the next free entry, so 301 is two ahead of it. It fills 299 and is
        // remembered as the previous code, which lets 300 take an undefined entry as its prefix;
        // the 4 after it then closes the circle.
        s.Put(301, 9);                             // beyond slot: old code becomes 301
        s.Put(300, 9);                             // entry 300 gets prefix 301
        s.Put(4, 9);                               // entry 301 gets prefix 300
        // Following the prefixes now goes from 300 to 301 and back without reaching a literal. The
        // end code behind it must not be reached, or the result would be EndCode.
        s.Put(300, 9);
        s.Put(257, 9);
        Decoded d = Decode(s.Blocks());
        EXPECT_EQ(d.result, LzwResult::Damaged);
    }
}
