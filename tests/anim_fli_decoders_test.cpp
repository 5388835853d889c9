// TGA sequences turned into FLI animations and played back by independent decoders: Pillow and
// ffmpeg must see our header, our palette and every frame as the TGA frame mapped through that
// palette, which the check script works out on its own from the TGA files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

#include "anim/tga_to_fli.h"
#include "image/frame_name.h"
#include "image/tga_writer.h"
#include "morph/run_report.h"
#include "morph/sequence_display.h"
#include "morph_fixture.h"
#include "small_disk.h"

using namespace morphtest;

namespace {

// The script works out every expected index itself. np.argmax takes the first maximum, so a tie
// goes to the lower bin. When fewer than 255 colours occur, the last chosen bin fills the
// remaining entries and its pixels map to 255. The decoders widen 6-bit levels differently: a
// level of 60 is expected as 240 from Pillow and as 243 from ffmpeg. ffmpeg may also hand over the
// closing ring frame, an extra picture equal to the first.
const char* kCheck = R"(
import sys, struct, subprocess, numpy as np
from PIL import Image
fli, pattern, first, last = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
n = last - first + 1
def fail(msg):
    print('FAIL', msg); sys.exit(1)
frames = [np.asarray(Image.open(pattern % k).convert('RGB'), dtype=np.int32) for k in range(first, last + 1)]
# Popularity palette over 4096 bins (blue, green, red top four bits), black bin excluded.
counts = np.zeros(4096, np.int64)
for f in frames:
    r, g, b = f[..., 0], f[..., 1], f[..., 2]
    counts += np.bincount(((b >> 4) * 256 + (g >> 4) * 16 + (r >> 4)).ravel(), minlength=4096)
work = counts.copy(); work[0] = 0
entry_of_bin = {}
pal = np.zeros((256, 3), np.int32)
chosen = None
for e in range(1, 256):
    if work.max() > 0:
        chosen = int(np.argmax(work)); work[chosen] = 0
    if chosen is not None:
        pal[e] = [(chosen & 15) * 4, ((chosen >> 4) & 15) * 4, (chosen >> 8) * 4]
        entry_of_bin[chosen] = e
def mapped(f):
    r, g, b = f[..., 0], f[..., 1], f[..., 2]
    bins = (b >> 4) * 256 + (g >> 4) * 16 + (r >> 4)
    out = np.zeros(bins.shape, np.int32)
    lut = np.full(4096, -1); 
    for k, e in entry_of_bin.items(): lut[k] = e
    cached = lut[bins]
    dist = (np.abs((b // 4)[..., None] - pal[None, None, :, 2]) + np.abs((g // 4)[..., None] - pal[None, None, :, 1])
            + np.abs((r // 4)[..., None] - pal[None, None, :, 0]))
    nearest = np.argmin(dist, axis=2)
    out = np.where(cached >= 0, cached, nearest)
    out[(r | g | b) == 0] = 0
    return out
expected = [mapped(f) for f in frames]
data = open(fli, 'rb').read()
size, magic, count, w, h, depth, flags, speed = struct.unpack('<IHHHHHHH', data[:18])
if (size, magic, count, w, h, depth, flags, speed) != (len(data), 0xAF11, n, 320, 200, 8, 3, 2):
    fail('header %r' % ((size, magic, count, w, h, depth, flags, speed),))
im = Image.open(fli)
if im.n_frames != n: fail('Pillow frames %d' % im.n_frames)
p = np.array(im.getpalette()[:768]).reshape(256, 3)
if not np.array_equal(p, pal << 2): fail('Pillow palette')
for k in range(n):
    im.seek(k)
    got = np.asarray(im)
    if not np.array_equal(got, expected[k]):
        fail('Pillow frame %d: %d pixels differ' % (k + 1, int((got != expected[k]).sum())))
raw = subprocess.run(['ffmpeg', '-v', 'error', '-i', fli, '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-'],
                     stdout=subprocess.PIPE, check=True).stdout
decoded = np.frombuffer(raw, np.uint8).reshape(-1, 200, 320, 3).astype(np.int32)
if len(decoded) not in (n, n + 1): fail('ffmpeg frames %d' % len(decoded))
pal8 = (pal << 2) | (pal >> 4)
for k in range(len(decoded)):
    e = pal8[expected[k if k < n else 0]]
    if not np.array_equal(decoded[k], e):
        fail('ffmpeg frame %d: %d values differ' % (k + 1, int((decoded[k] != e).sum())))
print('ok', n, 'frames', len(decoded), 'decoded by ffmpeg', len(data), 'bytes')
)";

using Picture = std::function<Bgr(int x, int y, int k)>;

// Odd frames are written with rleCompress at 1 and even ones at 0, and the setting keeps the last
// value afterwards. A failed ASSERT returns from this helper alone, so the calling test goes on.
void WriteFrames(const std::string& dir, int count, const Picture& picture) {
    for (int k = 1; k <= count; ++k) {
        settings.rleCompress = static_cast<int16_t>(k % 2);  // both kinds of file are read
        std::string error;
        const bool ok = WriteFrameTga(
            FrameFileName(dir, "SEQ", k),
            [&](int o, uint8_t* row) {
                for (int x = 0; x < 320; ++x) {
                    const Bgr p = picture(x, 199 - o, k);
                    row[3 * x] = p.b;
                    row[3 * x + 1] = p.g;
                    row[3 * x + 2] = p.r;
                }
            },
            [](int) {}, error);
        ASSERT_TRUE(ok) << error;
    }
}

// The read calls this process has made, from the kernel's accounting; -1 without it.
long ReadSyscalls() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long value = -1;
    // Reading up to white space leaves the colon on the name, hence the key with a colon. If the
    // file cannot be opened, the loop body does not run.
    while (io >> key >> value)
        if (key == "syscr:") return value;
    return -1;
}

// Limits before the cast, because converting a double that does not fit uint8_t is undefined. The
// fraction is dropped, so 238.8 gives 238.
uint8_t Clip(double v) {
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

}  // namespace

TEST(FliDecoders, OurAnimationsPlayInPillowAndFfmpeg) {
    // The pattern drifts with k, so deltas have real changes to carry. Late frames reach the limit
    // of blue: x = 319 with k = 20 gives 343.3, cut to 255.
    const Picture smooth = [](int x, int y, int k) {
        return Bgr{Clip(x * 0.7 + k * 6), Clip(y * 1.2),
                   Clip(128 + 100 * std::sin((x + 9 * k) / 40.0))};
    };
    const Picture noisy = [](int x, int y, int k) {
        // A hash of position and frame number in unsigned arithmetic, which may wrap. It is
        // repeatable, yet neighbouring pixels and frames look unrelated, which leaves runs and
        // deltas little to save.
        uint32_t h = static_cast<uint32_t>(x * 73856093u ^ y * 19349663u ^ k * 83492791u);
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        return Bgr{uint8_t(h), uint8_t(h >> 8), uint8_t(h >> 16)};
    };
    const Picture still = [](int x, int y, int k) {
        // Frames 3 and 4 are equal, so is frame 7 to 6; a few black pixels and dark ones.
        const int phase = k == 4 ? 3 : (k == 7 ? 6 : k);
        if ((x + y) % 97 == 0) return Bgr{0, 0, 0};
        // These pixels fall in bin 0, as 3 >> 4 is 0, but they are not exact black, so they go
        // through the nearest-colour search and not the shortcut for 0, 0, 0.
        if ((x * y) % 101 == 1) return Bgr{3, 3, 3};
        return Bgr{Clip(200 - y), Clip(x / 2 + phase * 10), Clip((x ^ y) & 0xF0)};
    };
    const struct {
        const char* name;
        int frames;
        Picture picture;
    } cases[] = {
        {"one smooth frame", 1, smooth},      {"two smooth frames", 2, smooth},
        {"twenty smooth frames", 20, smooth}, {"noise: raw copies", 3, noisy},
        {"noise, one frame", 1, noisy},       {"identical neighbours", 8, still},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        FreshStore(320, 200);
        sequenceDisplay = SequenceDisplay{};
        settings.outputDir = dir.path();
        settings.textDisplay = 1;
        WriteFrames(dir.path(), c.frames, c.picture);
        const std::string fli = dir.file("SEQ.fli");
        testing::internal::CaptureStdout();
        const bool made = ConvertToFli(TextReport(), fli, 1, c.frames, "SEQ");
        // The capture ends before the first assertion, because a failing ASSERT returns from the
        // test and would leave stdout redirected.
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(made) << c.name << "\n" << out;
        // One palette serves all frames, so counting has to finish before mapping starts; the
        // first count and the last mapping are looked for.
        EXPECT_NE(out.find("Counting colors in frame 1 of " + std::to_string(c.frames)),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("Mapping colors in frame " + std::to_string(c.frames) + " of " +
                           std::to_string(c.frames) + "   \n"),
                  std::string::npos)
            << out;
        WriteText(dir.file("check.py"), kCheck);
        EXPECT_EQ(RunPython(dir.file("check.py"),
                            fli + " " + dir.path() + "/SEQ%04d.tga 1 " + std::to_string(c.frames)),
                  0)
            << c.name;
    }
}

TEST(FliDecoders, PaletteByPopularityAndTheBinCache) {
    // The index holds the top four bits of blue, green and red, in that order. The counts are
    // signed because a chosen bin is overwritten with its palette entry, negated.
    int32_t bins[kFliBins] = {};
    bins[0] = 1000000;  // black: never chosen
    bins[0x123] = 50;   // blue bin 1, green 2, red 3
    bins[0xFFF] = 70;
    bins[0x800] = 50;  // a tie with 0x123: the lower index wins
    uint8_t palette[768] = {};
    ChoosePopularPalette(bins, palette);
    // Entries are stored red, green, blue, each level four times that of the bin: 0x123 becomes
    // 12, 8, 4. The order follows the counts, 70 before the two of 50.
    const uint8_t e1[3] = {60, 60, 60}, e2[3] = {12, 8, 4}, e3[3] = {0, 0, 32};
    EXPECT_EQ(std::memcmp(palette + 3, e1, 3), 0);
    EXPECT_EQ(std::memcmp(palette + 6, e2, 3), 0);
    EXPECT_EQ(std::memcmp(palette + 9, e3, 3), 0);
    for (int e = 4; e < 256; ++e)
        EXPECT_EQ(std::memcmp(palette + 3 * e, e3, 3), 0) << "the tail repeats the last colour";
    // The negated entry is what MapToPalette later finds as its cache. Bin 0x800 is entry 3 at
    // first and ends at -255 because the remaining entries repeat it.
    EXPECT_EQ(bins[0xFFF], -1);
    EXPECT_EQ(bins[0x123], -2);
    EXPECT_EQ(bins[0x800], -255) << "the last chosen bin remembers the last entry";
    EXPECT_EQ(bins[0], 1000000);
    EXPECT_EQ(MapToPalette(bins, palette, 0, 0, 0), 0);
    // Bin 0 still holds a positive count, so nothing is cached for it and the distances decide: 3
    // / 4 is 0 in each channel, exactly entry 0.
    EXPECT_EQ(MapToPalette(bins, palette, 3, 3, 3), 0) << "the black bin: nearest is entry 0";
    EXPECT_EQ(MapToPalette(bins, palette, 255, 250, 240), 1) << "through the cache";
    // The arguments are blue, green, red. Their low four bits are all set here and drop out, which
    // leaves bin 0x123 and so entry 2.
    EXPECT_EQ(MapToPalette(bins, palette, 0x1F, 0x2F, 0x3F), 2);
    // Not cached: nearest by the sum of 6-bit differences; (r 40, g 24, b 12) is nearest entry 2.
    EXPECT_EQ(MapToPalette(bins, palette, 12 * 4, 24 * 4, 40 * 4), 2);
}

TEST(FliDecoders, FailuresAreToldAndCostNoEarlierAnimation) {
    ScratchDir dir;
    FreshStore(320, 200);
    sequenceDisplay = SequenceDisplay{};
    settings.outputDir = dir.path();
    settings.textDisplay = 1;
    // Just frames 1 and 2 exist; the blocks below rely on frame 3 being absent.
    WriteFrames(dir.path(), 2, [](int x, int y, int) { return Bgr{uint8_t(x), uint8_t(y), 9}; });
    auto convert = [&](const std::string& fli, int first, int last, std::string& out) {
        UseScriptText("key a\n");
        testing::internal::CaptureStdout();
        const bool made = ConvertToFli(TextReport(), fli, first, last, "SEQ");
        out = testing::internal::GetCapturedStdout();
        return made;
    };
    std::string out;
    {
        SCOPED_TRACE("the animation file cannot be created at all");
        const std::string fli = dir.file("missing") + "/anim.fli";
        EXPECT_FALSE(convert(fli, 1, 2, out));
        EXPECT_NE(out.find("Couldn't create fli file! (" + fli + ": No such file or directory)\n"),
                  std::string::npos)
            << out;
    }
    {
        SCOPED_TRACE("an empty range makes nothing");
        // With first above last there is no frame to read, and the call has to return false
        // without leaving a file.
        EXPECT_FALSE(ConvertToFli(TextReport(), dir.file("none.fli"), 3, 2, "SEQ"));
        EXPECT_FALSE(std::filesystem::exists(dir.file("none.fli")));
    }
    {
        SCOPED_TRACE("a frame that is missing: told, and no animation is left");
        EXPECT_FALSE(convert(dir.file("gap.fli"), 1, 3, out));
        EXPECT_NE(out.find("Error opening " + FrameFileName(dir.path(), "SEQ", 3) +
                           ": No such file or directory\n"),
                  std::string::npos)
            << out;
        EXPECT_FALSE(std::filesystem::exists(dir.file("gap.fli")));
    }
    {
        SCOPED_TRACE("a frame cut short after its header: black past its end, few reads");
        const std::string cut = FrameFileName(dir.path(), "SEQ", 3);
        // Type 10 is run-length coded true colour; 64 and 1 make the width 64 + 256 = 320, then
        // come height 200 and 24 bits a pixel. No pixel data follows.
        const uint8_t header[18] = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 64, 1, 200, 0, 24, 0};
        // The stream is a temporary, closed at the end of this statement, so the header is in the
        // file before the conversion opens it.
        std::ofstream(cut, std::ios::binary).write(reinterpret_cast<const char*>(header), 18);
        const long before = ReadSyscalls();
        EXPECT_TRUE(convert(dir.file("cut.fli"), 2, 3, out)) << out;
        // Reading a byte at a time past the end took a read of the file for every pixel.
        if (before >= 0) {
            // A frame has 64000 pixels, so one read for each would pass this limit many times
            // over, while buffered reads of two frames stay below it.
            EXPECT_LT(ReadSyscalls() - before, 2000);
        }
        std::filesystem::remove(cut);
    }
    // The earlier file takes 12000 of these 16384 bytes, so less than 4400 are left for a new
    // animation beside it.
    SmallDisk disk(16 * 1024);
    REQUIRE_SMALL_DISK(disk);
    {
        SCOPED_TRACE("a full disk: the cause is told and the earlier animation stays");
        const std::string earlier(12000, 'F');
        WriteText(disk / "anim.fli", earlier);
        EXPECT_FALSE(convert(disk / "anim.fli", 1, 2, out));
        EXPECT_NE(out.find("Error writing " + (disk / "anim.fli") + ": No space left on device\n"),
                  std::string::npos)
            << out;
        std::ifstream in(disk / "anim.fli", std::ios::binary);
        // Compared inside EXPECT_TRUE so that a mismatch does not print both contents in full.
        EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == earlier)
            << "the earlier animation is kept";
        int files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(disk.path))
            ++files;
        EXPECT_EQ(files, 1) << "no temporary file is left";
    }
}
