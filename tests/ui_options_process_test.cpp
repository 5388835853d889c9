// The options dialog of the real program, driven by scripts at 640x480 (layout units are
// pixels): each box changes what the next run does exactly as its command-line switch would,
// "Cancel" drops the boxes but keeps the prefix, the colour and warp views follow, and the
// dialog's screens match their references.
// TARVIK_UPDATE_REFERENCES=1 writes the references anew (look at every one before committing).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "session_support.h"

namespace fs = std::filesystem;

namespace {

const char* kOpen = "click 460 350\n";  // "Options"
const char* kOkay = "click 365 355\n";
const char* kCancel = "click 440 355\n";
const char* kKivo = "click 18 383\n";
const char* kQuit = "click 95 383\nkey Y\n";
const char* kRest = "move 630 470\n";  // the pointer on plain face before a shot
const char* kPrefixField = "click 160 302\n";
// A row and a column in both meshes, and their crossing dragged in the right mesh, so that
// warps and splines have something to do.
const char* kBendMeshes =
    "click 5 160 right\n"
    "click 160 5 right\n"
    "move 480 160\n"
    "press left\n"
    "move 490 168\n"
    "move 500 175\n"
    "release\n";

std::string Toggle(int box) {
    return "click 157 " + std::to_string(137 + 20 * box) + "\n";
}

// The files a run left in its directory (not the script and the captured output), by name.
std::map<std::string, std::string> Outputs(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        if (name[0] == '.' || !e.is_regular_file()) continue;
        files[name] = ReadWholeFile(e.path().string());
    }
    return files;
}

std::string Names(const std::map<std::string, std::string>& files) {
    std::string s;
    for (const auto& [name, bytes] : files) s += name + " ";
    return s;
}

ProcessResult Run640(const std::string& script, std::vector<std::string> options,
                     std::string& dir) {
    options.insert(options.begin(), "/640");
    return RunSession(script, options, dir);
}

// Printed output with the frame times, which depend on the clock, and the run's own
// directory, which the lines after a render name, taken out.
std::string Untimed(std::string out, const std::string& dir = {}) {
    for (size_t at; !dir.empty() && (at = out.find(dir)) != std::string::npos;)
        out.replace(at, dir.size(), "DIR");
    return std::regex_replace(out, std::regex("[0-9.]+ Seconds"), "# Seconds");
}

// Pixels where the right panel's picture differs from the left one's, the meshes left out.
int PanelDifferences(const Screen& s) {
    int n = 0;
    for (int y = 10; y <= 309; ++y)
        for (int x = 10; x <= 309; ++x) {
            uint32_t left = s.At(x, y), right = s.At(x + 320, y);
            n += left != right && !IsMeshRed(left) && !IsMeshRed(right);
        }
    return n;
}

void CompareWithReference(const Screen& fresh, const std::string& name) {
    std::string path = std::string(TARVIK_SOURCE_DIR) + "/tests/reference/" + name + ".png";
    const char* update = std::getenv("TARVIK_UPDATE_REFERENCES");
    if (update != nullptr && std::string(update) == "1") {
        ASSERT_TRUE(platform::WritePng(path, fresh.pixels.data(), fresh.width, fresh.height))
            << path;
        return;
    }
    Screen reference = LoadShot(path);
    ASSERT_EQ(reference.width, fresh.width) << name;
    ASSERT_EQ(reference.height, fresh.height) << name;
    for (size_t k = 0; k < fresh.pixels.size(); ++k)
        ASSERT_EQ(fresh.pixels[k], reference.pixels[k])
            << name << " differs first at " << k % fresh.width << "," << k / fresh.width;
}

}  // namespace

// Each box, turned on or off in the dialog, makes the next run give the same files and the same
// text output as a run started with the box's state from the command line.
TEST(OptionsProcess, EveryBoxActsAsItsSwitch) {
    const std::string kivo = std::string(kKivo);
    const std::string spline =
        std::string("click 455 403\n") + kRest + "shot spline.png\npress left\nrelease\n";
    const struct {
        const char* name;
        int box;
        std::vector<std::string> start;      // the dialog run's command line
        std::vector<std::string> reference;  // what the box makes of it
        std::string action;                  // what follows the dialog
        const char* mark;                    // a file the reference run must leave, if any
    } cases[] = {
        {"RLE off", 0, {}, {"/NORLE"}, kivo, nullptr},
        {"RLE on", 0, {"/NORLE"}, {}, kivo, nullptr},
        {"resample on", 1, {}, {"/R"}, kivo, nullptr},
        {"resample off", 1, {"/R"}, {}, kivo, nullptr},
        {"FLI on", 3, {}, {"/F"}, kivo, "KIVO.fli"},
        {"FLI off", 3, {"/F"}, {}, kivo, nullptr},
        {"text display on", 4, {}, {"/T"}, kivo + "wait 200\nkey Space\n", nullptr},
        {"spline mesh on", 6, {}, {"/S"}, kivo, nullptr},
        {"spline mesh off", 6, {"/S"}, {}, kivo, nullptr},
        {"full spline display on", 7, {}, {"/SF"}, spline, nullptr},
    };
    for (const auto& c : cases) {
        std::string dialogDir, referenceDir;
        ProcessResult d =
            Run640(std::string(kBendMeshes) + kOpen + Toggle(c.box) + kOkay + c.action + kQuit,
                   c.start, dialogDir);
        ProcessResult r =
            Run640(std::string(kBendMeshes) + c.action + kQuit, c.reference, referenceDir);
        ASSERT_EQ(d.exitCode, 0) << c.name << "\n" << d.out << d.err;
        ASSERT_EQ(r.exitCode, 0) << c.name << "\n" << r.out << r.err;
        EXPECT_EQ(Untimed(d.out, dialogDir), Untimed(r.out, referenceDir)) << c.name;
        auto dialogFiles = Outputs(dialogDir), referenceFiles = Outputs(referenceDir);
        ASSERT_EQ(Names(dialogFiles), Names(referenceFiles)) << c.name;
        for (const auto& [name, bytes] : referenceFiles)
            EXPECT_TRUE(dialogFiles[name] == bytes) << c.name << ": " << name << " differs";
        if (c.mark != nullptr) {
            EXPECT_TRUE(referenceFiles.count(c.mark)) << c.name << ": " << Names(referenceFiles);
        }
    }
}

// The switches' effects that the comparison above cannot tell apart from nothing: the frame
// bytes of each compression, and an FLI only after a 320x200 run.
TEST(OptionsProcess, FrameBytesAndFliOfTheNextRun) {
    std::string raw, rle;
    ASSERT_EQ(Run640(std::string(kOpen) + Toggle(0) + Toggle(3) + kOkay + kKivo + kQuit, {}, raw)
                  .exitCode,
              0);
    ASSERT_EQ(
        Run640(std::string(kOpen) + Toggle(0) + kOkay + kKivo + kQuit, {"/NORLE"}, rle).exitCode,
        0);
    std::string rawFrame = ReadWholeFile(raw + "/KIVO0001.tga");
    ASSERT_EQ(rawFrame.size(), 18u + 3u * 320 * 200 + 26) << "uncompressed";
    EXPECT_EQ(rawFrame[2], 2);
    std::string rleFrame = ReadWholeFile(rle + "/KIVO0001.tga");
    ASSERT_GT(rleFrame.size(), 18u);
    EXPECT_EQ(rleFrame[2], 10);
    EXPECT_LT(rleFrame.size(), rawFrame.size());
    EXPECT_TRUE(fs::exists(raw + "/KIVO.fli"));
    EXPECT_FALSE(fs::exists(rle + "/KIVO.fli"));
    EXPECT_TRUE(fs::exists(raw + "/KIVO0020.tga"));
}

// "Cancel" drops every box change, while a prefix typed before it stays.
TEST(OptionsProcess, CancelDropsTheBoxesAndKeepsThePrefix) {
    std::string dialog, plain;
    ProcessResult d =
        Run640(std::string(kBendMeshes) + kRest + "shot before.png\n" + kOpen + Toggle(0) +
                   Toggle(6) + Toggle(3) + kPrefixField + "type ab\nkey Enter\n" + kCancel + kRest +
                   "shot after.png\n" + kKivo + kQuit,
               {}, dialog);
    ASSERT_EQ(d.exitCode, 0) << d.out << d.err;
    ASSERT_EQ(Run640(std::string(kBendMeshes) + kKivo + kQuit, {}, plain).exitCode, 0);
    EXPECT_TRUE(LoadShot(dialog + "/before.png") == LoadShot(dialog + "/after.png"))
        << "the screen is back";
    EXPECT_FALSE(fs::exists(dialog + "/KIVO0001.tga"));
    EXPECT_FALSE(fs::exists(dialog + "/AB.fli"));
    for (int f : {1, 10, 20}) {
        char number[8];
        std::snprintf(number, sizeof number, "%04d", f);
        std::string kept = ReadWholeFile(dialog + "/AB" + number + ".tga");
        ASSERT_FALSE(kept.empty()) << "AB" << number;
        EXPECT_TRUE(kept == ReadWholeFile(plain + "/KIVO" + number + ".tga"))
            << "frame " << f << ": RLE, no splines";
    }
}

// The prefix entry keeps four upper-cased characters, an empty line gives an empty prefix (also
// for the FLI), and a line holding "/" is refused with a message, the old prefix kept.
TEST(OptionsProcess, PrefixEntry) {
    const struct {
        const char* name;
        const char* typed;
        std::vector<std::string> options;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    } cases[] = {
        {"frames",
         "type frames\n",
         {},
         {"FRAM0001.tga", "FRAM0020.tga"},
         {"KIVO0001.tga", "FRAME0001.tga"}},
        {"empty", "", {"/F"}, {"0001.tga", "0020.tga", ".fli"}, {"KIVO0001.tga", "KIVO.fli"}},
        {"a separator", "type ab/c\n", {}, {"KIVO0001.tga"}, {"AB/C0001.tga", "AB"}},
    };
    for (const auto& c : cases) {
        std::string dir;
        std::string refusal =
            std::string(c.name) == "a separator" ? std::string("shot refused.png\nkey x\n") : "";
        ProcessResult r = Run640(std::string(kOpen) + kPrefixField + c.typed + "key Enter\n" +
                                     refusal + kOkay + kKivo + kQuit,
                                 c.options, dir);
        ASSERT_EQ(r.exitCode, 0) << c.name << "\n" << r.out << r.err;
        for (const std::string& name : c.present)
            EXPECT_TRUE(fs::exists(dir + "/" + name)) << c.name << ": " << name;
        for (const std::string& name : c.absent)
            EXPECT_FALSE(fs::exists(dir + "/" + name)) << c.name << ": " << name;
        if (!refusal.empty())
            CompareWithReference(LoadShot(dir + "/refused.png"), "options_prefix_refused_640");
    }
}

// The dialog as the command line fills it, after toggling, and the prefix entry being typed;
// and in the 16-colour mode, where closing redraws the whole main screen.
TEST(OptionsProcess, ReferenceScreens) {
    std::string dir;
    ProcessResult r = Run640(
        std::string(kRest) + "shot main.png\n" + kOpen + kRest + "shot filled.png\n" + Toggle(0) +
            Toggle(1) + Toggle(2) + Toggle(5) + Toggle(6) + kRest + "shot toggled.png\n" +
            kPrefixField + "type frames\nshot prefix.png\nkey Enter\n" + kCancel + kQuit,
        {"/NORLE", "/R", "/T", "/SF"}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    CompareWithReference(LoadShot(dir + "/filled.png"), "options_filled_640");
    CompareWithReference(LoadShot(dir + "/toggled.png"), "options_toggled_640");
    CompareWithReference(LoadShot(dir + "/prefix.png"), "options_prefix_640");

    for (const char* close : {kOkay, kCancel}) {
        std::string planar;
        ProcessResult p = RunSession(std::string(kRest) + "shot main.png\n" + kOpen + Toggle(2) +
                                         Toggle(4) + kRest + "shot dialog.png\n" + close + kRest +
                                         "shot closed.png\n" + kQuit,
                                     {"/640-16"}, planar);
        ASSERT_EQ(p.exitCode, 0) << p.out << p.err;
        Screen main = LoadShot(planar + "/main.png"), dialog = LoadShot(planar + "/dialog.png");
        EXPECT_FALSE(main == dialog);
        EXPECT_TRUE(main == LoadShot(planar + "/closed.png")) << "the whole main screen is back";
        if (close == kOkay) CompareWithReference(dialog, "options_640-16");
    }
}

// Toggling the colour box twice changes nothing; turning it on gives the screen of a run started
// with /C, in warp mode with its warped right panel; the warp-effects box switches the warped
// view off and on again at once.
TEST(OptionsProcess, ColourAndWarpViews) {
    std::string twice;
    ProcessResult t = Run640(std::string(kBendMeshes) + kRest + "shot before.png\n" + kOpen +
                                 Toggle(2) + Toggle(2) + kOkay + kRest + "shot after.png\n" + kQuit,
                             {}, twice);
    ASSERT_EQ(t.exitCode, 0) << t.out << t.err;
    EXPECT_TRUE(LoadShot(twice + "/before.png") == LoadShot(twice + "/after.png"));

    const std::string warp = std::string("click 455 378\n") + kBendMeshes;
    for (const char* mode : {"morph", "warp"}) {
        std::string prefix = std::string(mode) == "warp" ? warp : std::string(kBendMeshes);
        std::string dialog, colour;
        ProcessResult d = Run640(
            prefix + kOpen + Toggle(2) + kOkay + kRest + "shot view.png\n" + kQuit, {}, dialog);
        ProcessResult c = Run640(prefix + kRest + "shot view.png\n" + kQuit, {"/C"}, colour);
        ASSERT_EQ(d.exitCode, 0) << mode << "\n" << d.out << d.err;
        ASSERT_EQ(c.exitCode, 0) << mode << "\n" << c.out << c.err;
        Screen view = LoadShot(dialog + "/view.png");
        EXPECT_TRUE(view == LoadShot(colour + "/view.png")) << mode;
        if (std::string(mode) == "warp") {
            EXPECT_GT(PanelDifferences(view), 1000) << "the right panel is warped";
        }
    }

    std::string effects;
    ProcessResult e =
        Run640(warp + kRest + "shot warped.png\n" + kOpen + Toggle(5) + kOkay + kRest +
                   "shot off.png\n" + kOpen + Toggle(5) + kOkay + kRest + "shot on.png\n" + kQuit,
               {}, effects);
    ASSERT_EQ(e.exitCode, 0) << e.out << e.err;
    Screen warped = LoadShot(effects + "/warped.png");
    EXPECT_GT(PanelDifferences(warped), 1000);
    EXPECT_EQ(PanelDifferences(LoadShot(effects + "/off.png")), 0)
        << "effects off: the first image unwarped";
    EXPECT_TRUE(LoadShot(effects + "/on.png") == warped);
}

// "Output directory..." opens the chooser on the output directory; the directory entered there
// receives the next frames and the animation, also when the dialog then ends with "Cancel".
TEST(OptionsProcess, ChosenOutputDirectoryReceivesTheFrames) {
    std::string dir = MakeTempDir();
    fs::create_directory(dir + "/out");
    ProcessOptions o;
    o.workDir = dir;
    o.args = {SourcePath("samples/FACE.TGA"), SourcePath("samples/CAT.TGA"), "/640", "/F"};
    // In the chooser at (193, 135) row 1 is "out" (after ".."): a second click enters it.
    o.script = std::string(kOpen) + "click 160 325\n" + kRest + "shot chooser.png\n" +
               "click 243 209\nclick 243 209\n" + kRest + "shot entered.png\n" + "click 365 200\n" +
               kRest + "shot back.png\n" + kCancel + kKivo + kQuit;
    ProcessResult r = RunTarvik(o);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_TRUE(fs::exists(dir + "/out/KIVO0001.tga"));
    EXPECT_TRUE(fs::exists(dir + "/out/KIVO0020.tga"));
    EXPECT_TRUE(fs::exists(dir + "/out/KIVO.fli"));
    EXPECT_FALSE(fs::exists(dir + "/KIVO0001.tga"));
    EXPECT_FALSE(fs::exists(dir + "/KIVO.fli"));
    Screen chooser = LoadShot(dir + "/chooser.png"), entered = LoadShot(dir + "/entered.png");
    EXPECT_FALSE(chooser == entered) << "another directory is listed";
}

// The chosen output directory disappears before "Kivo!": the frame writer names the cause, no
// frame is left anywhere, neither there nor in the directory the program started in, and the
// session goes on.
TEST(OptionsProcess, VanishedOutputDirectory) {
    std::string dir = MakeTempDir();
    fs::create_directory(dir + "/out");
    ProcessOptions o;
    o.workDir = dir;
    o.args = {SourcePath("samples/FACE.TGA"), SourcePath("samples/CAT.TGA"), "/640", "/T"};
    // The directory is taken away while the program idles after the shot.
    o.script = std::string(kOpen) + "click 160 325\nclick 243 209\nclick 243 209\nclick 365 200\n" +
               kOkay + kRest + "shot chosen.png\nwait 100000\n" + kKivo + "wait 200\nkey x\n" +
               kRest + "shot back.png\n" + kQuit;
    auto run = std::async(std::launch::async, [&o] { return RunTarvik(o); });
    auto start = std::chrono::steady_clock::now();
    while (!fs::exists(dir + "/chosen.png") &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    fs::remove_all(dir + "/out");
    ProcessResult r = run.get();
    // The run stops with the cause; the program goes on to the main screen and its "Quit".
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Error opening " + dir + "/out/KIVO0001.tga: No such file or directory"),
              std::string::npos)
        << r.out;
    EXPECT_FALSE(fs::exists(dir + "/out"));
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        EXPECT_TRUE(name[0] == '.' || name == "chosen.png" || name == "back.png")
            << "left behind: " << name;
    }
}
