/*
 * Runs whole frame sequences through Kivo() and compares the files, messages and display calls
 * with results worked out separately. Input and state pass through globals: settings, meshSet, the
 * picture store, warpSource, the counting display and a few environment variables. A test
 * therefore calls Prepare first, changes settings or meshes next, scripts its keys and then runs.
 * The expected frames come from a plain fade, from the cell by cell warp through the store, or
 * from a run on one thread. The last tests leave Kivo() out and drive FrameRenderer and
 * FrameWorkers directly with a FrameJob.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "app/kivo.h"
#include "image/frame_name.h"
#include "image/tga_writer.h"
#include "mesh/spline_mesh.h"
#include "morph/frame_compose.h"
#include "morph/frame_render.h"
#include "morph/frame_schedule.h"
#include "morph/frame_sequence.h"
#include "morph/frame_workers.h"
#include "morph/mesh_warp.h"
#include "morph/sequence_display.h"
#include "morph/span_kernels.h"
#include "morph_fixture.h"
#include "platform/dos_files.h"

using namespace morphtest;

namespace {

// Tally of the display hooks. The hooks below capture nothing, so they report through one global;
// lastBar is the present length of the bar, kept so that the next advance can be checked against
// it.
struct Calls {
    int box = 0, captions = 0, bars = 0, done = 0, redraw = 0, restore = 0, warning = 0,
        messages = 0;
    int lastBar = 0;
    std::string lastCaption, lastMessage;
};
Calls calls;

void InstallCountingDisplay() {
    calls = Calls{};
    sequenceDisplay = SequenceDisplay{};
    sequenceDisplay.showSequenceBox = [] { ++calls.box; };
    sequenceDisplay.showCaption = [](const char* c) {
        ++calls.captions;
        calls.lastCaption = c;
    };
    // An advance has to start where the last one ended, grow by at least one and stay within 256,
    // the full width that ProgressWidth can give.
    sequenceDisplay.advanceBar = [](int from, int to) {
        EXPECT_EQ(from, calls.lastBar) << "the bar grows from where it was";
        EXPECT_GT(to, from);
        EXPECT_LE(to, 256);
        calls.lastBar = to;
        ++calls.bars;
    };
    // Combining starts a new bar, as a finished frame does, so the next advance must begin at 0
    // again. Without this reset the check on `from` would fail.
    sequenceDisplay.showCombining = [] { calls.lastBar = 0; };
    sequenceDisplay.showFrameDone = [](double) {
        ++calls.done;
        calls.lastBar = 0;
    };
    sequenceDisplay.redrawMainScreen = [] { ++calls.redraw; };
    sequenceDisplay.restoreGraphicsMode = [] { ++calls.restore; };
    sequenceDisplay.showCoprocessorWarning = [] { ++calls.warning; };
    sequenceDisplay.showMessage = [](const char* m) {
        ++calls.messages;
        calls.lastMessage = m;
    };
}

// A store with two distinct coordinate-encoded pictures and the output in `dir`.
void Prepare(const ScratchDir& dir, int w, int h, int total) {
    FreshStore(w, h);
    FillSlot(SlotLeft, [](int x, int y) { return Encoded(x, y, 1); });
    // The second picture is encoded from the opposite corner and with another tag, so a swapped
    // slot or a flipped row shows up in the pixel values.
    FillSlot(SlotRight, [w, h](int x, int y) { return Encoded(w - 1 - x, h - 1 - y, 2); });
    settings.outputDir = dir.path();
    // These assignments select the whole sequence, so a test that wants a part of it sets
    // startFrame and endFrame after Prepare.
    settings.frames.totalFrames = static_cast<int16_t>(total);
    settings.frames.startFrame = 1;
    settings.frames.endFrame = static_cast<int16_t>(total);
    // This replaces all the hooks and zeroes the tally; a test with a hook of its own has to
    // install it afterwards.
    InstallCountingDisplay();
}

// Standard output is captured because the text display reports there; the graphics display is
// observed through the hooks instead.
std::string RunCaptured() {
    testing::internal::CaptureStdout();
    Kivo();
    return testing::internal::GetCapturedStdout();
}

std::vector<std::string> FilesIn(const ScratchDir& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        names.push_back(e.path().filename().string());
    // A directory iterator promises no order, so the names are sorted before they are compared
    // with a list. Names that begin with a dot are listed too, which the tests for leftover files
    // rely on.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(FrameSequence, MorphFramesAreTheFadeOfTheWarpedPictures) {
    ScratchDir dir;
    const int w = 37, h = 21, total = 5;
    Prepare(dir, w, h, total);
    settings.textDisplay = 1;
    // The text display closes with a prompt for a key, so the script has to supply one.
    UseScriptText("wait 200\nkey Space\n");
    const std::string out = RunCaptured();

    EXPECT_EQ(FilesIn(dir),
              (std::vector<std::string>{"KIVO0001.tga", "KIVO0002.tga", "KIVO0003.tga",
                                        "KIVO0004.tga", "KIVO0005.tga"}));
    const std::vector<Bgr> left = ReadSlot(SlotLeft), right = ReadSlot(SlotRight);
    for (int f = 0; f < total; ++f) {
        // The loop index f counts from 0 as the schedule functions do, while file names and
        // messages count from 1.
        TgaImage img = DecodeTga(FrameFileName(dir.path(), "KIVO", f + 1));
        ASSERT_TRUE(img.ok) << "frame " << f + 1;
        EXPECT_EQ(img.type, 10) << "run-length frames by default";
        ASSERT_EQ(img.width, w);
        ASSERT_EQ(img.height, h);
        // The same cut to whole percents as in FadeWeights at midpoint 50: the second frame has f
        // = 1 and gets 80 and 20.
        const int a = static_cast<int>((1 - f / double(total)) * 100),
                  b = static_cast<int>(f / double(total) * 100);
        for (int p = 0; p < w * h; ++p) {
            // Both pictures are read at the same p, because the meshes are left as Prepare sets
            // them up and the warp moves nothing. Each product is divided by itself, as ComposeRow
            // does.
            const Bgr e{uint8_t(left[p].b * a / 100 + right[p].b * b / 100),
                        uint8_t(left[p].g * a / 100 + right[p].g * b / 100),
                        uint8_t(left[p].r * a / 100 + right[p].r * b / 100)};
            ASSERT_EQ(img.pixels[p], e) << "frame " << f + 1 << " pixel " << p;
        }
        if (f == 0) {
            EXPECT_EQ(img.pixels, left) << "the first frame is the first picture";
        }
    }
    for (int f = 1; f <= total; ++f)
        EXPECT_NE(out.find("Morphing frame " + std::to_string(f) + " of 5\n"), std::string::npos)
            << out;
    EXPECT_NE(out.find("  Last Frame: "), std::string::npos) << out;
    EXPECT_NE(out.find("Press any key to return to graphics mode.\n"), std::string::npos) << out;
    EXPECT_EQ(calls.box, 0) << "text display draws no box";
    EXPECT_EQ(calls.bars, 0);
    EXPECT_EQ(calls.restore, 1) << "back to graphics mode";
    EXPECT_EQ(calls.redraw, 1);
    // The index counts from 0 and stays on the last frame after the run: 4 for five frames, not 5.
    EXPECT_EQ(currentFrame, total - 1);
}

TEST(FrameSequence, WarpModeWritesTheWarpedFirstPictureOnly) {
    ScratchDir dir;
    const int w = 41, h = 29;
    Prepare(dir, w, h, 4);
    settings.warpMode = 1;
    settings.rleCompress = 0;
    SetMeshGrid(meshSet.mesh1, 3, 3);
    meshSet.mesh2 = meshSet.mesh1;
    // Point 4 is the centre of the 3 x 3 mesh, row 1 and column 1. It is the sole difference
    // between the meshes, so all movement in the output comes from it.
    meshSet.mesh2.points[4].x = static_cast<int16_t>(meshSet.mesh2.points[4].x + 8);
    settings.frames.startFrame = 3;
    settings.frames.endFrame = 3;
    // One flat colour in the second picture makes any trace of it in the output easy to tell from
    // the first.
    FillSlot(SlotRight, [](int, int) { return Bgr{9, 8, 7}; });
    RunCaptured();
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"KIVO0003.tga"})
        << "one file, numbered by the start frame";
    TgaImage img = DecodeTga(FrameFileName(dir.path(), "KIVO", 3));
    ASSERT_TRUE(img.ok);
    // TGA type 2 is uncompressed true colour, where type 10 is the run-length form.
    EXPECT_EQ(img.type, 2);
    // Without compression the size is exact: 18 bytes of header, 3 * 41 * 29 = 3567 of pixels and
    // 26 of footer make 3611.
    EXPECT_EQ(std::filesystem::file_size(FrameFileName(dir.path(), "KIVO", 3)),
              18u + 3u * w * h + 26u);
    // The first picture warped through the store onto the frame's mesh, cell by cell.
    warpSource = 0;
    // A 3 x 3 mesh has 2 x 2 cells. The loop uses the frameMesh that the run left behind, so
    // nothing may rebuild that mesh between the run and this warp.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) WarpCell(meshSet.frameMesh, meshSet.mesh1, i, j, WriteRgbSpan);
    EXPECT_EQ(img.pixels, ReadSlot(SlotWarpedLeft))
        << "the output is the warped first picture unchanged, nothing of the second";
    // d = 2/4: the centre point of the frame mesh lies half way.
    EXPECT_EQ(meshSet.frameMesh.points[4].x, meshSet.mesh1.points[4].x + 4);
    const std::vector<Bgr> left = ReadSlot(SlotLeft);
    EXPECT_NE(img.pixels, left) << "the picture moved";
    // The caption counts the frames of this run, 1 of 1, while the file keeps its number within
    // the sequence, 3.
    EXPECT_EQ(calls.lastCaption, "Warping frame 1 of 1");
    EXPECT_EQ(calls.box, 1);
    EXPECT_EQ(calls.done, 1);
    EXPECT_EQ(calls.lastBar, 0);
    EXPECT_GT(calls.bars, 0) << "the bar moved while warping and combining";
    EXPECT_EQ(calls.redraw, 1);
    EXPECT_EQ(calls.restore, 0) << "graphics display never left graphics mode";
}

TEST(FrameSequence, EscBetweenCellsAbortsAndGivesTheEditableMeshesBack) {
    // `text` selects the display and also serves as the expected count of returns to graphics
    // mode: 0 or 1.
    for (int text = 0; text <= 1; ++text) {
        ScratchDir dir;
        Prepare(dir, 30, 20, 3);
        settings.textDisplay = static_cast<int16_t>(text);
        settings.splineMorph = 1;
        SetMeshGrid(meshSet.mesh1, 3, 4);
        meshSet.mesh1.points[5] = {9, 8};
        meshSet.mesh2 = meshSet.mesh1;
        meshSet.mesh2.points[6] = {17, 11};
        // The copies are taken before the run because a spline run works on dense meshes in place
        // of these two. Comparing the whole structs afterwards shows that rows and columns came
        // back along with the points.
        const Mesh m1 = meshSet.mesh1, m2 = meshSet.mesh2;
        const int openBefore = platform::OpenFileCount();
        // The log is written into the output directory, which is why it is the one name expected
        // in the listing.
        const std::string log = dir.file("events.log");
        setenv("TARVIK_EVENT_LOG", log.c_str(), 1);
        UseScriptText("key x\nkey Esc\n");
        RunCaptured();
        unsetenv("TARVIK_EVENT_LOG");
        EXPECT_TRUE(FilesIn(dir) == std::vector<std::string>{"events.log"})
            << "no frame written, text " << text;
        // The beep is the sign that the run noticed Esc; an empty directory alone could also mean
        // that it had failed for another cause.
        EXPECT_NE(ReadFileText(log).find("beep 262 Hz 9 ticks"), std::string::npos)
            << ReadFileText(log);
        EXPECT_EQ(meshSet.mesh1.rows, 3) << "the coarse mesh is back";
        EXPECT_EQ(std::memcmp(&meshSet.mesh1, &m1, sizeof(Mesh)), 0);
        EXPECT_EQ(std::memcmp(&meshSet.mesh2, &m2, sizeof(Mesh)), 0);
        EXPECT_EQ(platform::OpenFileCount(), openBefore) << "the temporary files are closed";
        EXPECT_EQ(calls.redraw, 1);
        EXPECT_EQ(calls.restore, text) << "text display goes back to graphics mode";
    }
}

TEST(FrameSequence, SplineRunUsesTheDenseMeshesAndRestoresTheCoarseOnes) {
    ScratchDir dir;
    const int w = 48, h = 36;
    Prepare(dir, w, h, 2);
    settings.splineMorph = 1;
    settings.warpMode = 1;
    settings.frames.startFrame = 2;
    settings.frames.endFrame = 2;
    SetMeshGrid(meshSet.mesh1, 3, 3);
    meshSet.mesh2 = meshSet.mesh1;
    meshSet.mesh2.points[4] = {30, 12};
    const Mesh m1 = meshSet.mesh1, m2 = meshSet.mesh2;
    RunCaptured();
    // The coarse meshes are compared before the code below makes them dense in place.
    EXPECT_EQ(std::memcmp(&meshSet.mesh1, &m1, sizeof(Mesh)), 0);
    EXPECT_EQ(std::memcmp(&meshSet.mesh2, &m2, sizeof(Mesh)), 0);
    // The frame was warped with the dense meshes: the same warp done by hand matches it.
    const std::vector<Bgr> written = DecodeTga(FrameFileName(dir.path(), "KIVO", 2)).pixels;
    // The slot is blanked first, so pixels that match the file must come from the warp below and
    // not from something already there.
    FillSlot(SlotWarpedLeft, [](int, int) { return Bgr{}; });
    DensifyMesh(meshSet.mesh1);
    DensifyMesh(meshSet.mesh2);
    // Each gap between points is split by the precision: 3 points have 2 gaps, and 2 * 3 + 1 = 7
    // rows, hence 6 x 6 cells in the loop below.
    ASSERT_EQ(meshSet.mesh1.rows, 7);
    // The second frame of two has index 1, so its fraction is 1/2. The call comes after both
    // meshes are dense, because the frame mesh is made from them.
    BuildFrameMesh(0.5);
    warpSource = 0;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) WarpCell(meshSet.frameMesh, meshSet.mesh1, i, j, WriteRgbSpan);
    EXPECT_EQ(written, ReadSlot(SlotWarpedLeft));
}

TEST(FrameSequence, SplinePrecisionThatDoesNotFitIsLoweredAndTold) {
    ScratchDir dir;
    Prepare(dir, 200, 150, 1);
    settings.textDisplay = 1;
    settings.splineMorph = 1;
    settings.splinePrecision = 3;
    // At precision 2 the 19 gaps give 19 * 2 + 1 = 39 points a side, which is what the run falls
    // back to.
    SetMeshGrid(meshSet.mesh1, 20, 20);  // 58 x 58 at P = 3
    meshSet.mesh2 = meshSet.mesh1;
    UseScriptText("wait 200\nkey Space\n");
    const std::string out = RunCaptured();
    EXPECT_NE(out.find("The spline mesh is too large: precision 2 used for this run."),
              std::string::npos)
        << out;
    EXPECT_EQ(FilesIn(dir).size(), 1u);
    EXPECT_EQ(meshSet.mesh1.rows, 20);
}

TEST(FrameSequence, FliNeedsThe320x200Size) {
    ScratchDir dir;
    Prepare(dir, 33, 20, 1);
    settings.makeFli = 1;
    settings.textDisplay = 1;
    // Two keys are scripted, since the size message comes in addition to the closing prompt. The
    // run still writes its TGA frame afterwards.
    UseScriptText("wait 200\nkey a\nwait 200\nkey b\n");
    const std::string out = RunCaptured();
    EXPECT_NE(out.find("Images must be 320x200 for FLI output!\n"), std::string::npos) << out;
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"KIVO0001.tga"});
}

TEST(FrameSequence, TrailingSeparatorOfTheOutputDirectoryIsDropped) {
    ScratchDir dir;
    Prepare(dir, 10, 10, 1);
    // FrameFileName puts in a separator of its own, so a trailing one would be doubled. The run
    // changes the setting itself, not a copy of it.
    settings.outputDir = dir.path() + "/";
    RunCaptured();
    EXPECT_EQ(settings.outputDir, dir.path());
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"KIVO0001.tga"});
}

TEST(FrameSequence, ResampleWithoutCoprocessorAsksFirst) {
    // Both cases of the letter decline and leave the directory empty; y goes on to write the
    // frame. The warning appears once whatever the answer is.
    for (const char* answer : {"n", "N", "y"}) {
        ScratchDir dir;
        Prepare(dir, 12, 9, 1);
        settings.resample = 1;
        setenv("TARVIK_FPU", "0", 1);
        UseScriptText(std::string("key ") + answer + "\n");
        RunCaptured();
        unsetenv("TARVIK_FPU");
        EXPECT_EQ(calls.warning, 1) << answer;
        const bool declined = answer[0] == 'n' || answer[0] == 'N';
        EXPECT_EQ(FilesIn(dir).size(), declined ? 0u : 1u) << answer;
    }
}

namespace {

// A bent 5 x 6 mesh pair on a picture with texture, so that every frame differs.
void PrepareBentRun(const ScratchDir& dir, int total) {
    Prepare(dir, 160, 100, total);
    FillSlot(SlotLeft, [](int x, int y) {
        // The casts wrap at 256, so x = 40, y = 0 gives blue 280 - 256 = 24. Blue changes by 7
        // from column to column, so a sample taken one pixel off is visible.
        return Bgr{uint8_t(x * 7 + y), uint8_t(y * 3), uint8_t(x ^ y)};
    });
    SetMeshGrid(meshSet.mesh1, 5, 6);
    meshSet.mesh2 = meshSet.mesh1;
    // Each entry is a point index and its move in x and y. With 6 points a row, 7 is row 1, column
    // 1 and 22 is row 3, column 4: all five are inner points, so the border stays on the edge of
    // the picture.
    const int16_t moves[][3] = {{7, 9, -6}, {8, -7, 5}, {15, 6, 8}, {16, -8, -5}, {22, 5, -7}};
    for (const auto& m : moves) {
        meshSet.mesh2.points[m[0]].x = static_cast<int16_t>(meshSet.mesh2.points[m[0]].x + m[1]);
        meshSet.mesh2.points[m[0]].y = static_cast<int16_t>(meshSet.mesh2.points[m[0]].y + m[2]);
    }
}

// Whole files are returned, so comparing them covers header and compression as well as pixels.
// Element 0 holds frame 1.
std::vector<std::vector<uint8_t>> FrameBytes(const ScratchDir& dir, int total) {
    std::vector<std::vector<uint8_t>> frames;
    for (int f = 1; f <= total; ++f)
        frames.push_back(ReadFile(FrameFileName(dir.path(), "KIVO", f)));
    return frames;
}

// The frame of a run as the two-pass warp through the store makes it: each picture warped into
// its slot cell by cell, then the slots dissolved row by row into the file.
std::vector<uint8_t> TwoPassFrame(const ScratchDir& dir, int f, int total) {
    // The mesh, the settings and the pictures are read from the globals, so this has to be called
    // before the next Prepare replaces what the run used.
    BuildFrameMesh(WarpFraction(static_cast<int16_t>(f - 1), static_cast<int16_t>(total)));
    const int rows = meshSet.mesh1.rows, cols = meshSet.mesh1.cols;
    for (int pass = 0; pass < (settings.warpMode != 0 ? 1 : 2); ++pass) {
        // warpSource selects the picture that WarpCell reads and the slot that it fills; warp mode
        // needs the first one alone.
        warpSource = static_cast<int16_t>(pass);
        for (int i = 0; i < rows - 1; ++i)
            for (int j = 0; j < cols - 1; ++j)
                WarpCell(meshSet.frameMesh, pass == 0 ? meshSet.mesh1 : meshSet.mesh2, i, j,
                         WriteRgbSpan);
    }
    const FadePercent fade = FadeWeights(static_cast<int16_t>(f - 1), static_cast<int16_t>(total));
    const int w = settings.workWidth, h = settings.workHeight;
    const std::string path = dir.file("two-pass.tga");
    std::string error;
    std::vector<uint8_t> left(3 * w + 1), right(3 * w + 1);
    WriteFrameTga(
        path,
        [&](int o, uint8_t* row) {
            // Each slot takes h rows of the store, one slot after another, and output row 0 is the
            // bottom row of the picture: with h = 100, o = 0 reads row 99 of the slot.
            ReadRgbRow(left.data(), 0, SlotWarpedLeft * h + h - 1 - o, w);
            if (settings.warpMode != 0) {
                std::memcpy(row, left.data(), 3 * static_cast<size_t>(w));
                return;
            }
            ReadRgbRow(right.data(), 0, SlotWarpedRight * h + h - 1 - o, w);
            ComposeRow(row, left.data(), right.data(), 3 * w, fade.a, fade.b);
        },
        [](int) {}, error);
    return ReadFile(path);
}

// Every frame of `total` made by one renderer of `job` on this thread, in order: its mesh and
// fade kept, and `take` given the renderer once the frame is drawn.
template <typename Take>
void RenderEveryFrame(const FrameJob& job, int total, std::vector<Mesh>& meshes,
                      std::vector<FadePercent>& fades, Take take) {
    meshes.assign(total, Mesh{});
    fades.assign(total, FadePercent{});
    const StorePages pages;
    FrameRenderer own(pages, job);
    for (int f = 0; f < total; ++f) {
        BuildFrameMesh(WarpFraction(static_cast<int16_t>(f), static_cast<int16_t>(total)));
        // The mesh is copied because the next BuildFrameMesh overwrites the one global frameMesh,
        // while workers need the meshes of several frames at once.
        meshes[f] = meshSet.frameMesh;
        fades[f] = FadeWeights(static_cast<int16_t>(f), static_cast<int16_t>(total));
        // A failed ASSERT returns from this helper but not from the test that called it, so
        // callers look at HasFatalFailure before they use the results.
        ASSERT_TRUE(own.Render(meshes[f], fades[f], nullptr));
        take(f, own);
    }
}

}  // namespace

// The one pass that warps both pictures span by span gives every frame the bytes of the two
// passes through the store, on the program's thread and on workers, with every kind of inner
// loop the processor runs.
TEST(FrameSequence, FramesEqualTheTwoPassWarpThroughTheStore) {
    const struct {
        const char* name;
        int resample, warpMode, rle;
    } cases[] = {
        {"nearest morph", 0, 0, 1},
        {"four-sample morph", 1, 0, 0},
        {"warp mode", 0, 1, 1},
        {"four-sample warp", 1, 1, 0},
    };
    const int total = 5;
    // The kinds are ordered from plain to widest, so counting up to the best one tries all that
    // this processor can run, each as the upper limit for a whole set of runs.
    for (int kind = 0; kind <= static_cast<int>(BestSpanKernel()); ++kind) {
        LimitSpanKernel(static_cast<SpanKernel>(kind));
        for (const auto& c : cases)
            for (const char* threads : {"1", "3"}) {
                // A fresh directory for each combination means that a frame which was not written
                // cannot be hidden by a file from the run before.
                ScratchDir dir;
                PrepareBentRun(dir, total);
                settings.resample = static_cast<int16_t>(c.resample);
                settings.warpMode = static_cast<int16_t>(c.warpMode);
                settings.rleCompress = static_cast<int16_t>(c.rle);
                setenv("TARVIK_THREADS", threads, 1);
                RunCaptured();
                unsetenv("TARVIK_THREADS");
                for (int f = 1; f <= total; ++f)
                    EXPECT_TRUE(ReadFile(FrameFileName(dir.path(), "KIVO", f)) ==
                                TwoPassFrame(dir, f, total))
                        << c.name << ", " << threads << " threads, inner loops " << kind
                        << ": frame " << f;
            }
    }
    // Puts the limit back to the highest kind, so the tests after this one are not held to a
    // narrower loop.
    LimitSpanKernel(SpanKernel::kAvx512);
}

// Frames made on several workers are the bytes of a run on the program's own thread, in every
// mode that changes what a worker computes.
TEST(FrameSequence, FramesOnWorkersEqualTheOneThreadFrames) {
    const struct {
        const char* name;
        int resample, spline, warpMode, rle;
    } cases[] = {
        {"nearest morph", 0, 0, 0, 1},
        {"four-sample morph", 1, 0, 0, 0},
        {"spline morph", 0, 1, 0, 1},
        {"warp mode", 0, 0, 1, 1},
        {"four-sample spline warp", 1, 1, 1, 0},
    };
    const int total = 7;
    for (const auto& c : cases) {
        std::vector<std::vector<uint8_t>> runs[2];
        for (int k = 0; k < 2; ++k) {
            ScratchDir dir;
            PrepareBentRun(dir, total);
            settings.resample = static_cast<int16_t>(c.resample);
            settings.splineMorph = static_cast<int16_t>(c.spline);
            settings.warpMode = static_cast<int16_t>(c.warpMode);
            settings.rleCompress = static_cast<int16_t>(c.rle);
            setenv("TARVIK_THREADS", k == 0 ? "1" : "3", 1);
            RunCaptured();
            // The bytes are read here because the directory belongs to this round of the loop and
            // goes away at its end.
            runs[k] = FrameBytes(dir, total);
        }
        unsetenv("TARVIK_THREADS");
        for (int f = 0; f < total; ++f) {
            // More than the 18 header bytes must be there; otherwise two empty reads would count
            // as equal frames.
            ASSERT_GT(runs[0][f].size(), 18u) << c.name << ": frame " << f + 1 << " written";
            EXPECT_TRUE(runs[1][f] == runs[0][f]) << c.name << ": frame " << f + 1;
        }
        // If the frames were all alike, a worker that delivered the wrong one would go unnoticed
        // by the comparison above.
        EXPECT_TRUE(runs[0][1] != runs[0][total - 1]) << c.name << ": the frames move";
    }
}

// Esc while the workers make later frames stops the run at the frame on screen: every frame
// before it is written whole, none after it.
TEST(FrameSequence, EscWithWorkersKeepsTheEarlierFramesWhole) {
    const int total = 9, before = 3;
    ScratchDir reference;
    PrepareBentRun(reference, total);
    setenv("TARVIK_THREADS", "1", 1);
    RunCaptured();
    const std::vector<std::vector<uint8_t>> whole = FrameBytes(reference, total);

    ScratchDir dir;
    PrepareBentRun(dir, total);
    // Installed after PrepareBentRun, which sets up the counting display again. The hook keeps the
    // reset of lastBar that advanceBar checks against, and it presses Esc as soon as the third
    // frame is reported done.
    sequenceDisplay.showFrameDone = [](double) {
        calls.lastBar = 0;
        if (++calls.done == before) platform::PushKey(platform::kKeyEsc);
    };
    setenv("TARVIK_THREADS", "4", 1);
    const std::string log = dir.file("events.log");
    setenv("TARVIK_EVENT_LOG", log.c_str(), 1);
    RunCaptured();
    unsetenv("TARVIK_EVENT_LOG");
    unsetenv("TARVIK_THREADS");
    EXPECT_NE(ReadFileText(log).find("beep 262 Hz 9 ticks"), std::string::npos);
    for (int f = 1; f <= total; ++f) {
        const std::string name = FrameFileName(dir.path(), "KIVO", f);
        if (f <= before)
            EXPECT_TRUE(ReadFile(name) == whole[f - 1]) << "frame " << f << " is whole";
        else
            EXPECT_FALSE(std::filesystem::exists(name)) << "frame " << f;
    }
    // Frames that workers finish early wait in files whose names begin with a dot until their turn
    // comes. After Esc these have to be removed too.
    for (const std::string& file : FilesIn(dir))
        EXPECT_NE(file[0], '.') << file << ": a later frame's file was left behind";
    EXPECT_EQ(calls.redraw, 1);
}

// Workers make their frames from the job they were handed, never from the program's settings,
// meshes or store layout: here those are scribbled over while the workers render (a run never
// does that, but nothing else need keep it so), and every frame stays the job's. Under
// ThreadSanitizer a worker that still read one of them is a reported race.
TEST(FrameSequence, WorkersReadTheirJobNotTheProgramsState) {
    const int total = 6;
    for (const int resample : {0, 1}) {
        SCOPED_TRACE(resample != 0 ? "four-sample, raw" : "nearest, run-length");
        ScratchDir dir;
        PrepareBentRun(dir, total);
        // The two rounds pair nearest sampling with run-length files and four samples with raw
        // ones, so two runs cover both values of each setting.
        settings.rleCompress = static_cast<int16_t>(1 - resample);
        settings.resample = static_cast<int16_t>(resample);
        // The job is taken once the settings and meshes are final and before they are scribbled
        // over; from here on it is the workers' source for them.
        const FrameJob job = CurrentFrameJob();
        std::vector<Mesh> meshes;
        std::vector<FadePercent> fades;
        std::vector<std::vector<uint8_t>> reference(total);
        RenderEveryFrame(job, total, meshes, fades, [&](int f, FrameRenderer& own) {
            std::string temp, error;
            ASSERT_TRUE(own.Stage(dir.path() + "/REF.tga", nullptr, temp, error)) << error;
            reference[f] = ReadFile(temp);
            // Stage writes a temporary file for the target name. Its bytes are kept and the file
            // is discarded, so REF.tga itself does not come into being.
            platform::DiscardReplacement(temp);
        });
        if (HasFatalFailure()) return;
        const Settings kept = settings;
        const Mesh kept1 = meshSet.mesh1, kept2 = meshSet.mesh2;
        {
            // The inner block ends the workers' lifetime before the saved settings and meshes are
            // put back below.
            FrameWorkers workers(3, job);
            ASSERT_GE(workers.Count(), 2);
            auto submit = [&](int f) {
                workers.Submit(f, meshes[f], fades[f], FrameFileName(dir.path(), "JOB", f + 1));
            };
            // Each renderer gets a frame first, so that the changes below fall into the time when
            // the workers are busy.
            for (int f = 0; f < workers.Renderers(); ++f) submit(f);
            settings.workWidth = 7;
            settings.workHeight = 5;
            // Each flag is turned to the opposite of what the job holds, so a frame made from the
            // settings would differ from its reference.
            settings.resample = static_cast<int16_t>(1 - resample);
            settings.rleCompress = static_cast<int16_t>(resample);
            settings.warpMode = 1;
            meshSet.mesh1 = Mesh{};
            SetMeshGrid(meshSet.mesh2, 3, 3);
            for (int f = 0; f < total; ++f) {
                StagedFrame* staged = nullptr;
                // WaitFor gives null while the frame is not ready. The limit on tries makes a
                // worker that hangs fail the test instead of blocking it.
                for (int tries = 0; staged == nullptr && tries < 5000; ++tries)
                    staged = workers.WaitFor(f, 2);
                ASSERT_NE(staged, nullptr) << "frame " << f + 1;
                ASSERT_TRUE(staged->written) << staged->error;
                EXPECT_TRUE(ReadFile(staged->temp) == reference[f]) << "frame " << f + 1;
                workers.Release(f);
                // The release comes first because it gives back the place that the later frame
                // needs: with 3 renderers, frame index 3 follows the release of index 0.
                if (f + workers.Renderers() < total) submit(f + workers.Renderers());
            }
        }
        settings = kept;
        meshSet.mesh1 = kept1;
        meshSet.mesh2 = kept2;
        EXPECT_TRUE(reference[1] != reference[total - 1]) << "the frames move";
    }
}

// A worker goes on to its next frames while an earlier frame of another worker is still
// waiting to be taken, and each frame is still its own; but when the videos take each picture,
// a worker keeps its last picture until that frame is released.
TEST(FrameSequence, WorkersRunAheadUnlessEachPictureIsKept) {
    const int total = 12;
    ScratchDir dir;
    PrepareBentRun(dir, total);
    settings.rleCompress = 1;
    const FrameJob job = CurrentFrameJob();
    std::vector<Mesh> meshes;
    std::vector<FadePercent> fades;
    std::vector<std::vector<uint8_t>> pictures(total);
    RenderEveryFrame(job, total, meshes, fades, [&](int f, FrameRenderer& own) {
        // The picture is copied out, 3 * 160 * 100 = 48000 bytes, because the same renderer draws
        // the next frame over it.
        pictures[f].assign(own.Picture(), own.Picture() + 3 * 160 * 100);
    });
    ASSERT_FALSE(HasFatalFailure());
    auto waitFor = [](FrameWorkers& workers, int f) {
        StagedFrame* staged = nullptr;
        for (int tries = 0; staged == nullptr && tries < 5000; ++tries)
            staged = workers.WaitFor(f, 2);
        return staged;
    };
    {
        FrameWorkers workers(2, job);
        ASSERT_EQ(workers.Count(), 2);
        ASSERT_GT(workers.Ahead(), 2 * workers.Count()) << "more than two frames a worker";
        // Frame 0 is never released: every later frame the workers may hold is made anyway.
        const int ahead = std::min(workers.Ahead(), total);
        for (int f = 0; f < ahead; ++f) {
            ASSERT_TRUE(workers.Free(f)) << "frame " << f + 1;
            workers.Submit(f, meshes[f], fades[f], FrameFileName(dir.path(), "AHEAD", f + 1));
        }
        // Index `ahead` would need the place of index 0, which has not been released, so it is
        // refused although the workers may be idle.
        EXPECT_FALSE(workers.Free(ahead)) << "frame 1 holds its order";
        // Going from the last frame to the first shows that the later ones get finished without
        // any earlier one having been taken.
        for (int f = ahead - 1; f >= 0; --f) {
            StagedFrame* staged = waitFor(workers, f);
            ASSERT_NE(staged, nullptr) << "frame " << f + 1;
            ASSERT_TRUE(staged->written) << staged->error;
            const std::vector<uint8_t> file = ReadFile(staged->temp);
            ASSERT_GT(file.size(), 18u);
            EXPECT_EQ(workers.CellsDone(f), workers.CellsPerFrame());
        }
    }
    EXPECT_TRUE(FilesIn(dir).empty()) << "frames not put in place are removed";
    {
        FrameWorkers workers(2, job);
        // This is set before the first order, so it holds for all the frames of these workers.
        workers.KeepEachPicture();
        const int r = workers.Renderers();
        ASSERT_GE(r, 2);
        ASSERT_LE(r + 2, total);
        for (int f = 0; f < r; ++f) workers.Submit(f, meshes[f], fades[f], std::string());
        // With pictures kept, index r falls to the renderer of index 0 and has to wait for its
        // release, whereas above the workers could run on.
        EXPECT_FALSE(workers.Free(r)) << "frame 1's renderer keeps its picture";
        ASSERT_NE(waitFor(workers, 1), nullptr);
        workers.Release(1);
        ASSERT_TRUE(workers.Free(r + 1));
        // Index r + 1 is ordered before r, since index 1 was released first. The renderer of index
        // 0 is left alone, and its picture must still be the one it drew.
        workers.Submit(r + 1, meshes[r + 1], fades[r + 1], std::string());
        ASSERT_NE(waitFor(workers, r + 1), nullptr);
        ASSERT_NE(waitFor(workers, 0), nullptr);
        EXPECT_TRUE(std::equal(pictures[0].begin(), pictures[0].end(), workers.Picture(0)))
            << "frame 1's picture stays while its renderer's next frame waits";
        workers.Release(0);
        workers.Submit(r, meshes[r], fades[r], std::string());
        ASSERT_NE(waitFor(workers, r), nullptr);
        for (const int f : {r, r + 1})
            EXPECT_TRUE(std::equal(pictures[f].begin(), pictures[f].end(), workers.Picture(f)))
                << "frame " << f + 1;
    }
}
