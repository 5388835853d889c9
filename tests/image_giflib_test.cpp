// GIFs the original reader refuses (fewer than 256 colours, interlaced) load through giflib, as
// made by Pillow, gifsicle and ImageMagick, to the pixels Pillow shows; the GIFs it reads still
// load through it, and a damaged one keeps its message.
#include <gtest/gtest.h>

#include <sstream>

#include "image/image_store.h"
#include "image/picture_decoder.h"
#include "image/picture_loader.h"
#include "tests/image_test_support.h"

using namespace image_test;

namespace {

// Each file is checked for what it is meant to be (its LZW code size, interlacing and images),
// then Pillow's first frame is written beside it as raw RGB. Lines "LOAD name width height".
const char* kGifKinds = R"PY(
import subprocess

def gif_kind(name):
    """(minimum code size, colour table entries, interlaced, images) of the file."""
    d = open(name, 'rb').read()
    assert d[:3] == b'GIF', name
    table = 2 << (d[10] & 7) if d[10] & 0x80 else 0
    p = 13 + 3 * table
    first = None
    images = 0
    while d[p] != 0x3B:
        if d[p] == 0x21:
            p += 2
            while d[p]: p += d[p] + 1
            p += 1
            continue
        assert d[p] == 0x2C, (name, p)
        flags = d[p + 9]
        if flags & 0x80: table = 2 << (flags & 7)
        p += 10 + (3 * (2 << (flags & 7)) if flags & 0x80 else 0)
        if first is None: first = (d[p], table, bool(flags & 0x40))
        images += 1
        p += 1
        while d[p]: p += d[p] + 1
        p += 1
    return first + (images,)

def listed(name):
    im = Image.open(name)
    im.seek(0)
    rgb = np.asarray(im.convert('RGB'))
    open(name + '.ref', 'wb').write(rgb.tobytes())
    print('LOAD', name, rgb.shape[1], rgb.shape[0])

w, h = 37, 23
# Pillow keeps a code size of 8 with a table of the colours used; interlaced, the original
# reader refuses them.
for colours in (2, 16, 128):
    palette_picture(w, h, colours).save('pil_%d.gif' % colours, interlace=False)
    palette_picture(w, h, colours, seed=5).save('pil_%d_interlaced.gif' % colours)
    for name, interlaced in (('pil_%d.gif', False), ('pil_%d_interlaced.gif', True)):
        kind = gif_kind(name % colours)
        assert kind[0] == 8 and colours <= kind[1] < 256 and kind[2:] == (interlaced, 1), kind
palette_picture(w, h, 256).save('pil_256_interlaced.gif')
assert gif_kind('pil_256_interlaced.gif') == (8, 256, True, 1)
palette_picture(w, h, 256, seed=9).save('pil_256.gif', interlace=False)
assert gif_kind('pil_256.gif') == (8, 256, False, 1)
# Three frames: the first is the picture.
frames = [palette_picture(w, h, 16, seed=s) for s in (2, 40, 80)]
frames[0].save('pil_anim.gif', save_all=True, append_images=frames[1:], interlace=False, duration=40)
assert gif_kind('pil_anim.gif')[3] == 3, gif_kind('pil_anim.gif')

# ImageMagick and gifsicle write the code size of the colours used, below 8.
rgb = coord_picture(w, h)
Image.fromarray(rgb).save('photo.png')
for colours in (2, 16, 128):
    subprocess.run(['convert', 'photo.png', '-dither', 'None', '-colors', str(colours),
                    'im_%d.gif' % colours], check=True)
    subprocess.run(['convert', 'photo.png', '-colors', str(colours), '-interlace', 'GIF',
                    'im_%d_interlaced.gif' % colours], check=True)
    subprocess.run(['gifsicle', '--colors', str(colours), '-o', 'sicle_%d.gif' % colours,
                    'pil_256.gif'], check=True)
    subprocess.run(['gifsicle', '--colors', str(colours), '--interlace', '-o',
                    'sicle_%d_interlaced.gif' % colours, 'pil_256.gif'], check=True)
    for name in ('im_%d', 'im_%d_interlaced', 'sicle_%d', 'sicle_%d_interlaced'):
        kind = gif_kind(name % colours + '.gif')
        assert kind[0] < 8 and kind[1] <= colours, (name % colours, kind)
        assert kind[2] == name.endswith('interlaced'), (name % colours, kind)
for name in sorted(n for n in __import__('os').listdir('.') if n.endswith('.gif')):
    listed(name)
)PY";

}  // namespace

// Every kind loads, at its own size and as either image, to Pillow's pixels exactly.
TEST(ImageGiflib, IndependentEncodersLoadAsPillowShowsThem) {
    REQUIRE_PILLOW();
    REQUIRE_TOOL("convert");
    REQUIRE_TOOL("gifsicle");
    TempDir dir;
    std::string log;
    ASSERT_TRUE(RunPython(dir, std::string(kPythonPreamble) + kGifKinds, &log)) << log;
    std::istringstream lines(log);
    int files = 0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string tag, name;
        int w = 0, h = 0;
        if (!(words >> tag >> name >> w >> h) || tag != "LOAD") continue;
        ++files;
        const std::vector<uint8_t> want = RgbToBgr(ReadFile(dir / (name + ".ref")));
        ASSERT_EQ(want.size(), 3u * w * h) << name;
        FreshStore(-1, -1);
        LoadPicture(dir / name, 1);
        ASSERT_EQ(settings.workWidth, w) << name;
        ASSERT_EQ(settings.workHeight, h) << name;
        EXPECT_EQ(FirstDifference(SlotBytes(SlotLeft), want, w), "") << name;
        LoadPicture(dir / name, 2);
        EXPECT_EQ(FirstDifference(SlotBytes(SlotRight), want, w), "") << name << " right";
    }
    // Pillow's 8 and the animation, ImageMagick's 6, gifsicle's 6.
    EXPECT_EQ(files, 21) << log;
}

// A GIF of few colours or interlaced that is cut short keeps the original reader's refusal
// and message, whole or at any length.
TEST(ImageGiflib, DamagedGifsKeepTheOriginalRefusal) {
    REQUIRE_PILLOW();
    TempDir dir;
    ASSERT_TRUE(RunPython(dir, std::string(kPythonPreamble) + R"PY(
Image.fromarray(coord_picture(37, 23)).save('photo.png')
subprocess.run(['convert', 'photo.png', '-colors', '16', 'few.gif'], check=True)
palette_picture(37, 23, 256).save('interlaced.gif')
)PY"));
    const struct {
        const char* name;
        PictureProblem problem;
    } cases[] = {{"few.gif", PictureProblem::Not256Colours},
                 {"interlaced.gif", PictureProblem::Interlaced}};
    for (const auto& c : cases) {
        const std::vector<uint8_t> whole = ReadFile(dir / c.name);
        auto decoder = MakePictureDecoder(PictureFormat::Gif);
        ASSERT_TRUE(decoder->Open(whole.data(), whole.size()).ok()) << c.name;
        // Cuts that leave out pixels: the last bytes before the trailer may hold only the end
        // code, which neither reader waits for.
        for (size_t cut = 14; cut + 8 < whole.size(); cut += 7) {
            const std::vector<uint8_t> shorter(whole.begin(), whole.begin() + cut);
            auto d = MakePictureDecoder(PictureFormat::Gif);
            PictureStatus status = d->Open(shorter.data(), shorter.size());
            if (status.ok()) {
                auto ignore = [](void*, const uint8_t*, int32_t) {};
                status = d->ReadRows(ignore, nullptr);
            }
            EXPECT_FALSE(status.ok()) << c.name << " cut at " << cut;
            if (status.problem != PictureProblem::Damaged) {
                EXPECT_EQ(status.problem, c.problem) << c.name << " cut at " << cut;
            }
        }
    }
}
