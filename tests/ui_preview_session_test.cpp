// The "Preview" command driven through the real program by scripts: its play orders, its
// buttons and keys, its memory message, its frames' pixels and the way back in every mode.
#include <gtest/gtest.h>

// GCC 12 warns about its own inlined string concatenation (a known false positive).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include <string>
#include <vector>

#include "morph/frame_schedule.h"
#include "session_support.h"
#include "ui_screen_fixture.h"

namespace {

// At /640 layout units are screen pixels.
const std::vector<std::string> k640 = {"/640"};
const char* kOpenPreview = "move 160 384\nclick 160 384\n";
const char* kQuit = "click 100 384\nkey y\n";

// The preview's controls in the mouse driver's coordinates (x counts half pixels there).
std::string Press(int pixelX) {
    return "movepx " + std::to_string(2 * pixelX) + " 190\npress left\nrelease\n";
}
const int kStepBack = 12, kFirst = 38, kPlay = 64, kLast = 90, kStepForward = 116, kLoop = 142,
          kPing = 168;

// Moves the cursor off the controls and the picture, then takes a shot.
std::string IdleShot(const std::string& name) {
    return "movepx 600 10\nwait 1\nshot " + name + ".png\n";
}

std::string Repeat(const std::string& action, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += action;
    return s;
}

// Lowers the total frames (and with it the end frame) from 20 to `total`.
std::string TotalFrames(int total) {
    return Repeat("click 397 359\n", 20 - total);
}

// The 160 x 100 picture of a preview shot.
std::vector<uint32_t> Picture(const Screen& s) {
    std::vector<uint32_t> p;
    for (int y = 50; y < 150; ++y)
        for (int x = 80; x < 240; ++x) p.push_back(s.At(x, y));
    return p;
}

std::vector<uint32_t> Region(const Screen& s, int x1, int y1, int x2, int y2) {
    std::vector<uint32_t> p;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) p.push_back(s.At(x, y));
    return p;
}

// Which of the reference pictures a shot shows, 0 when none.
int FrameShown(const Screen& s, const std::vector<std::vector<uint32_t>>& frames) {
    const std::vector<uint32_t> p = Picture(s);
    for (size_t k = 0; k < frames.size(); ++k)
        if (p == frames[k]) return static_cast<int>(k) + 1;
    return 0;
}

// A play started on the play button: one shot per shown frame, then `after` (a stop or more
// shots of the idle screen). Frames last 18 ticks at speed 31; a shot after 9 ticks is taken
// at the next read of the mouse, just before the following frame.
std::string Play(const std::string& prefix, int shots, const std::string& after) {
    std::string s = "movepx " + std::to_string(2 * kPlay) + " 190\npress left\nwait 9\nshot " +
                    prefix + "0.png\nrelease\n";
    for (int k = 1; k < shots; ++k) s += "wait 9\nshot " + prefix + std::to_string(k) + ".png\n";
    return s + after;
}

std::vector<int> ShotsShown(const std::string& dir, const std::string& prefix, int shots,
                            const std::vector<std::vector<uint32_t>>& frames) {
    std::vector<int> shown;
    for (int k = 0; k < shots; ++k)
        shown.push_back(
            FrameShown(LoadShot(dir + "/" + prefix + std::to_string(k) + ".png"), frames));
    return shown;
}

}  // namespace

// Four frames, speed 31: the order of each toggle combination, Esc or the right button
// stopping a looping play without leaving, and the counter following the frame on screen.
TEST(PreviewSession, PlayOrdersOfTheFourToggleCombinations) {
    std::string script =
        "move 320 240\n" + TotalFrames(4) + kOpenPreview + Repeat("key +\n", 29) + IdleShot("f1");
    for (int k = 2; k <= 4; ++k) script += Press(kStepForward) + IdleShot("f" + std::to_string(k));
    script += Press(kFirst);
    // Both on (the start-up state): back and forth until Esc.
    script += Play("a", 11, "key Esc\n") + IdleShot("a_stopped") + Press(kStepForward) +
              IdleShot("a_next");
    // LOOP off, PING on: forward, then once back to the first frame.
    script += Press(kLoop) + Press(kFirst) + Play("b", 9, "");
    // Both off: forward once.
    script += Press(kPing) + Press(kFirst) + Play("c", 6, "");
    // LOOP on, PING off: round and round until the right button.
    script += Press(kLoop) + Press(kFirst) + Play("d", 9, "press right\nrelease\n") +
              IdleShot("d_stopped");
    script += "key Esc\nmove 320 240\nwait 1\nshot main.png\n" + std::string(kQuit);
    std::string dir;
    ProcessResult r = RunSession(script, k640, dir);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;

    std::vector<std::vector<uint32_t>> frames;
    for (int k = 1; k <= 4; ++k)
        frames.push_back(Picture(LoadShot(dir + "/f" + std::to_string(k) + ".png")));
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            ASSERT_TRUE(frames[i] != frames[j])
                << "frames " << i + 1 << " and " << j + 1 << " differ";

    EXPECT_EQ(ShotsShown(dir, "a", 11, frames),
              (std::vector<int>{1, 2, 3, 4, 3, 2, 1, 2, 3, 4, 3}));
    const Screen aStopped = LoadShot(dir + "/a_stopped.png");
    EXPECT_EQ(aStopped.width, 320) << "Esc stopped the play, the preview stays";
    EXPECT_EQ(FrameShown(aStopped, frames), 3);
    EXPECT_EQ(FrameShown(LoadShot(dir + "/a_next.png"), frames), 4)
        << "the step goes on from the frame shown";
    EXPECT_EQ(ShotsShown(dir, "b", 9, frames), (std::vector<int>{1, 2, 3, 4, 3, 2, 1, 1, 1}));
    EXPECT_EQ(ShotsShown(dir, "c", 6, frames), (std::vector<int>{1, 2, 3, 4, 4, 4}));
    EXPECT_EQ(ShotsShown(dir, "d", 9, frames), (std::vector<int>{1, 2, 3, 4, 1, 2, 3, 4, 1}));
    EXPECT_EQ(LoadShot(dir + "/d_stopped.png").width, 320);
    EXPECT_EQ(LoadShot(dir + "/main.png").width, 640) << "the second Esc leaves";
}

// Start frame = end frame: one frame; the play and step buttons do nothing, LOOP and PING
// still toggle (a play that ran would take the LOOP click for itself).
TEST(PreviewSession, OneFrameOnlyTheTogglesReact) {
    std::string script = "move 320 240\n" + TotalFrames(1) + kOpenPreview + IdleShot("idle");
    script += Press(kPlay) + IdleShot("play");
    for (int b : {kStepBack, kFirst, kLast, kStepForward})
        script += Press(b) + IdleShot("b" + std::to_string(b));
    script += Press(kLoop) + IdleShot("loop") + Press(kPing) + IdleShot("ping");
    script += "key Esc\n" + std::string(kQuit);
    std::string dir;
    ProcessResult r = RunSession(script, k640, dir);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const Screen idle = LoadShot(dir + "/idle.png");
    EXPECT_TRUE(LoadShot(dir + "/play.png") == idle) << "play";
    for (int b : {kStepBack, kFirst, kLast, kStepForward})
        EXPECT_TRUE(LoadShot(dir + "/b" + std::to_string(b) + ".png") == idle) << "button at " << b;
    const Screen loop = LoadShot(dir + "/loop.png");
    const Screen ping = LoadShot(dir + "/ping.png");
    EXPECT_TRUE(Region(loop, 130, 178, 155, 199) != Region(idle, 130, 178, 155, 199))
        << "LOOP toggled";
    EXPECT_TRUE(Region(loop, 156, 178, 181, 199) == Region(idle, 156, 178, 181, 199));
    EXPECT_TRUE(Region(ping, 156, 178, 181, 199) != Region(idle, 156, 178, 181, 199))
        << "PING toggled";
    EXPECT_TRUE(Picture(ping) == Picture(idle));
}

// "+" stops at 99 and "-" at 0; the speed outlives the preview.
TEST(PreviewSession, SpeedKeysStopAtTheirLimits) {
    std::string script =
        "move 320 240\n" + std::string(kOpenPreview) + Repeat("key +\n", 97) + IdleShot("s99");
    script += "key +\n" + IdleShot("s99again") + "key -\n" + IdleShot("s98");
    script += Repeat("key -\n", 98) + IdleShot("s0") + "key -\n" + IdleShot("s0again") + "key +\n" +
              IdleShot("s1");
    script += "key Esc\nmove 320 240\n" + std::string(kOpenPreview) + IdleShot("again") +
              "key Esc\n" + kQuit;
    std::string dir;
    ProcessResult r = RunSession(script, k640, dir);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    auto box = [&](const std::string& name) {
        return Region(LoadShot(dir + "/" + name + ".png"), 183, 180, 260, 199);
    };
    Screen reference = LoadShot(SourcePath("tests/reference/preview_speed_99.png"));
    EXPECT_TRUE(box("s99") == Region(reference, 183, 180, 260, 199)) << "the box shows 99";
    EXPECT_TRUE(box("s99again") == box("s99"));
    EXPECT_TRUE(box("s98") != box("s99"));
    EXPECT_TRUE(box("s0again") == box("s0"));
    EXPECT_TRUE(box("s1") != box("s0"));
    EXPECT_TRUE(box("again") == box("s1")) << "the next preview starts at the speed left";
}

// 92 pages at a 320 x 200 working size in a 256-colour mode leave 20 for preview frames.
TEST(PreviewSession, NotEnoughMemoryForTwentyOneFrames) {
    const std::vector<std::pair<std::string, std::string>> env = {{"TARVIK_EMS_PAGES", "92"}};
    std::string dir;
    // Twenty frames fit: the preview opens.
    ProcessResult r = RunSession(
        "move 320 240\n" + std::string(kOpenPreview) + "wait 1\nshot open.png\nkey Esc\n" + kQuit,
        k640, dir, env);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(LoadShot(dir + "/open.png").width, 320);

    const std::string log = MakeTempDir() + "/events.txt";
    std::vector<std::pair<std::string, std::string>> logged = env;
    logged.push_back({"TARVIK_EVENT_LOG", log});
    r = RunSession(
        "move 320 240\nclick 397 359 right\nclick 397 409 right\nmove 600 470\nwait 1\nshot "
        "before.png\n" +
            std::string(kOpenPreview) +
            "move 600 470\nwait 8\nshot message.png\nclick 600 470\nwait 1\nshot after.png\n" +
            kQuit,
        k640, dir, logged);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const Screen before = LoadShot(dir + "/before.png");
    const Screen message = LoadShot(dir + "/message.png");
    EXPECT_EQ(message.width, 640);
    EXPECT_TRUE(Region(message, 100, 210, 540, 260) != Region(before, 100, 210, 540, 260))
        << "the message box";
    EXPECT_TRUE(LoadShot(dir + "/after.png") == before);
    EXPECT_EQ(ReadWholeFile(log).find("video mode 13h"), std::string::npos) << "no preview screen";
}

// The first and last preview frames of the samples, worked out here from the sample files:
// pixel i of row k from source pixel 2i of row 2k, the grey level in single precision, 15 as
// 14, and the last frame blended with its fade weights.
TEST(PreviewSession, FramePixelsAt320x200) {
    std::string dir;
    ProcessResult r = RunSession("move 320 240\n" + std::string(kOpenPreview) + IdleShot("first") +
                                     Press(kLast) + IdleShot("last") + "key Esc\n" + kQuit,
                                 k640, dir);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    std::vector<uint8_t> images[2];
    int w = 0, h = 0;
    ASSERT_TRUE(screen_test::ReadSampleTga(SourcePath("samples/FACE.TGA"), w, h, images[0]));
    ASSERT_TRUE(screen_test::ReadSampleTga(SourcePath("samples/CAT.TGA"), w, h, images[1]));
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 200);
    auto level = [&](int k, int i, int side) {
        const uint8_t* p = images[side].data() + (static_cast<size_t>(2 * k) * 320 + 2 * i) * 3;
        const int grey = (30 * p[2] + 59 * p[1] + 11 * p[0]) / 100;
        const int l = static_cast<int>(static_cast<float>(grey) * 0.24705882f);
        return l == 15 ? 14 : l;
    };
    auto shown = [](int l) {
        const uint32_t c = static_cast<uint32_t>((l << 2) | (l >> 4));
        return c << 16 | c << 8 | c;
    };
    const FadePercent last = FadeWeights(19, 20);
    const Screen first = LoadShot(dir + "/first.png");
    const Screen lastShot = LoadShot(dir + "/last.png");
    int wrongFirst = 0, wrongLast = 0;
    for (int k = 0; k < 100; ++k)
        for (int i = 0; i < 160; ++i) {
            wrongFirst += first.At(80 + i, 50 + k) != shown(level(k, i, 0)) ? 1 : 0;
            int v = level(k, i, 0) * last.a / 100 + level(k, i, 1) * last.b / 100;
            if (v == 15) v = 14;
            wrongLast += lastShot.At(80 + i, 50 + k) != shown(v) ? 1 : 0;
        }
    EXPECT_EQ(wrongFirst, 0);
    EXPECT_EQ(wrongLast, 0) << "weights " << last.a << " and " << last.b;
}

// From each of the four modes, with a line inserted first: the preview and back leave the
// main screen as it was, and "Oops!" still takes the line back.
TEST(PreviewSession, BackToTheMainScreenInEveryMode) {
    for (const char* word : {"/1024", "/800", "/640", "/640-16"}) {
        std::string dir;
        ProcessResult r = RunSession(
            "move 320 240\nshot plain.png\nclick 100 5 right\nmove 600 470\nwait 1\nshot "
            "before.png\n" +
                std::string(kOpenPreview) +
                "wait 1\nshot preview.png\nkey Esc\nmove 600 470\nwait 1\nshot after.png\n" +
                "click 30 459\nkey y\nmove 320 240\nwait 1\nshot oops.png\n" + kQuit,
            {word}, dir);
        ASSERT_EQ(r.exitCode, 0) << word << r.out << r.err;
        EXPECT_EQ(LoadShot(dir + "/preview.png").width, 320) << word;
        EXPECT_TRUE(LoadShot(dir + "/after.png") == LoadShot(dir + "/before.png")) << word;
        EXPECT_TRUE(LoadShot(dir + "/oops.png") == LoadShot(dir + "/plain.png"))
            << word << ": the line history is whole";
    }
}
