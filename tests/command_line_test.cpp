/*
 * Checks how command words become values in the global settings object, both by calling
 * ParseCommandWords in-process and by running the whole program and reading its output and exit
 * code. The in-process tests build a word list, parse it and compare settings afterwards; because
 * that object is shared between cases, they depend on a parse putting the defaults back first.
 * Failure takes two forms: fewer than two words makes the parse return false, while a bad option
 * value still returns true but leaves a text in the problem string. The process tests show that
 * either form ends the run with exit code 1.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include "base/settings.h"
#include "process_runner.h"

namespace {

// The initial values are the settings expected after a parse without options, so a case states
// only what its words change. A default changed in the parser has to be changed here too, or
// nearly the whole table fails.
struct Expected {
    std::string modeWord;
    // Minus one means that no size was given; 0 is a given value and is refused.
    int workWidth = -1;
    int workHeight = -1;
    int colorDisplay = 0;
    int resample = 0;
    int makeFli = 0;
    int rleCompress = 1;
    int textDisplay = 0;
    int splineMorph = 0;
    int fullSplineDisplay = 0;
    int splinePrecision = 3;
    // Compared with whether the problem string is filled, not with the return value of the parse,
    // which is true for refused values too.
    bool problem = false;
};

struct OptionCase {
    const char* name;
    std::vector<std::string> options;
    Expected expected;
};

// Starts from the defaults and lets the case edit them. The parameter is a plain function pointer,
// so the lambdas in the table must not capture anything.
Expected With(void (*change)(Expected&)) {
    Expected e;
    change(e);
    return e;
}

// Kept at namespace level because RecordModeTest is a plain function and has no other place to
// collect words. It grows across calls, so a test must clear it before parsing.
std::vector<std::string> modeTests;
void RecordModeTest(const std::string& word) {
    modeTests.push_back(word);
}

// Puts two file names in front, since with fewer than two words the parse stops at the usage
// screen and the options would not be tested. It returns a new vector, which matters because
// parsing rewrites words in place.
std::vector<std::string> Words(const std::vector<std::string>& options) {
    std::vector<std::string> words = {"before.tga", "after.gif"};
    words.insert(words.end(), options.begin(), options.end());
    return words;
}

}  // namespace

// One table covers letter case, repeated options, number conversion and refused values. The cases
// run one after another on the same settings, so a value left over from an earlier row would show
// up as a mismatch in a later one.
TEST(CommandLine, OptionRules) {
    const OptionCase cases[] = {
        {"no options: defaults", {}, Expected{}},
        {"mode words: the last one stays", {"/640", "/800"}, With([](Expected& e) {
             // Both words are accepted and the second replaces the first, so repeating a mode is
             // not a problem.
             e.modeWord = "/800";
         })},
        {"16-colour mode word", {"/640-16"}, With([](Expected& e) { e.modeWord = "/640-16"; })},
        {"/rx in lower case", {"/rx", "160"}, With([](Expected& e) { e.workWidth = 160; })},
        {"/Ry in mixed case", {"/Ry", "100"}, With([](Expected& e) { e.workHeight = 100; })},
        {"/RX -1 means not given", {"/RX", "-1"}, Expected{}},
        {"last /RX wins", {"/RX", "100", "/RX", "200"}, With([](Expected& e) {
             e.workWidth = 200;
         })},
        {"/p 0 is raised to 1", {"/p", "0"}, With([](Expected& e) { e.splinePrecision = 1; })},
        {"/P -4 is raised to 1", {"/P", "-4"}, With([](Expected& e) { e.splinePrecision = 1; })},
        {"/P without digits gives 1", {"/P", "abc"}, With([](Expected& e) {
             e.splinePrecision = 1;
         })},
        {"/P digits up to a non-digit", {"/P", "12x"}, With([](Expected& e) {
             // Conversion stops at the x, so 12x gives 12, whereas abc in the case above has no
             // digits at all and ends at the minimum of 1.
             e.splinePrecision = 12;
         })},
        {"/P leading blanks and sign", {"/P", "  +7"}, With([](Expected& e) {
             e.splinePrecision = 7;
         })},
        {"/SF alone", {"/SF"}, With([](Expected& e) { e.fullSplineDisplay = 1; })},
        {"/S and /SF", {"/s", "/sf"}, With([](Expected& e) {
             e.splineMorph = e.fullSplineDisplay = 1;
         })},
        {"/NORLE any case", {"/nOrLe"}, With([](Expected& e) { e.rleCompress = 0; })},
        {"no prefix matching", {"/NORLEX", "/SFX", "/CC", "/RXY", "10"}, Expected{}},
        {"unknown word ignored", {"/X"}, Expected{}},
        {"switches", {"/c", "/r", "/f", "/t"}, With([](Expected& e) {
             e.colorDisplay = e.resample = e.makeFli = e.textDisplay = 1;
         })},
        {"value word is examined too", {"/P", "/S"}, With([](Expected& e) {
             // The word /S is used twice: as the value of /P it has no digits, which gives
             // precision 1, and then it is read again as an option and turns splineMorph on.
             e.splinePrecision = 1;
             e.splineMorph = 1;
         })},
        {"mode words are compared as typed", {"/640-16x", "/1024 "}, Expected{}},
        {"value option last is ignored", {"/C", "/RX"}, With([](Expected& e) {
             // With no word after it, /RX has no value to take: the width stays -1 and no problem
             // is reported, and the /C before it still counts.
             e.colorDisplay = 1;
         })},
        {"/RX 0 cannot run", {"/RX", "0"}, With([](Expected& e) {
             // The refused number is still stored, so the width alone does not tell a caller that
             // the run must stop; the problem text does.
             e.workWidth = 0;
             e.problem = true;
         })},
        {"/RY -5 cannot run", {"/RY", "-5"}, With([](Expected& e) {
             e.workHeight = -5;
             e.problem = true;
         })},
        {"/RX /C: value 0 and /C set", {"/RX", "/C"}, With([](Expected& e) {
             // As the value of /RX the word /C converts to 0, which is refused, and it also
             // switches the colour display on because value words are examined as options.
             e.workWidth = 0;
             e.colorDisplay = 1;
             e.problem = true;
         })},
        {"/RX beyond 16 bits cannot run", {"/RX", "70000"}, With([](Expected& e) {
             // 70000 & 0xFFFF is 4464, which fits in 16 signed bits, so the stored width looks
             // usable. The range therefore has to be judged on the full number, before it is cut
             // down.
             e.workWidth = static_cast<int16_t>(70000 & 0xFFFF);
             e.problem = true;
         })},
    };
    for (const auto& c : cases) {
        std::vector<std::string> words = Words(c.options);
        std::string problem;
        // An ASSERT here ends the whole test at the first parse that returns false, since
        // comparing settings would then mean nothing. The EXPECT lines below let the remaining
        // fields and rows still be reported.
        ASSERT_TRUE(ParseCommandWords(words, nullptr, &problem)) << c.name;
        const Expected& e = c.expected;
        EXPECT_EQ(settings.modeWord, e.modeWord) << c.name;
        EXPECT_EQ(settings.workWidth, e.workWidth) << c.name;
        EXPECT_EQ(settings.workHeight, e.workHeight) << c.name;
        EXPECT_EQ(settings.colorDisplay, e.colorDisplay) << c.name;
        EXPECT_EQ(settings.resample, e.resample) << c.name;
        EXPECT_EQ(settings.makeFli, e.makeFli) << c.name;
        EXPECT_EQ(settings.rleCompress, e.rleCompress) << c.name;
        EXPECT_EQ(settings.textDisplay, e.textDisplay) << c.name;
        EXPECT_EQ(settings.splineMorph, e.splineMorph) << c.name;
        EXPECT_EQ(settings.fullSplineDisplay, e.fullSplineDisplay) << c.name;
        EXPECT_EQ(settings.splinePrecision, e.splinePrecision) << c.name;
        EXPECT_EQ(!problem.empty(), e.problem) << c.name << ": " << problem;
        // The two paths keep their lower case and are not disturbed by the options after them,
        // whichever row is running.
        EXPECT_EQ(settings.leftImagePath, "before.tga") << c.name;
        EXPECT_EQ(settings.rightImagePath, "after.gif") << c.name;
    }
}

TEST(CommandLine, OptionWordsAreUpperCasedInPlaceButModeWordsAndPathsAreNot) {
    // The word hello matches no option and yet comes back in capitals, so the conversion does not
    // depend on a match. The two file names stay as typed.
    std::vector<std::string> words = {"before.tga", "after.gif", "/rx",    "160",
                                      "/sf",        "hello",     "/640-16"};
    // Both optional arguments may be null: no mode test is then called and no problem text is
    // delivered.
    ASSERT_TRUE(ParseCommandWords(words, nullptr, nullptr));
    const std::vector<std::string> expected = {"before.tga", "after.gif", "/RX",    "160",
                                               "/SF",        "HELLO",     "/640-16"};
    EXPECT_EQ(words, expected);
}

TEST(CommandLine, ModeWordsReachTheModeTestInOrder) {
    modeTests.clear();
    // The /C between the mode words must not reach the callback. Four calls are expected for the
    // five options, in the order typed, and the last of them is also what settings.modeWord keeps.
    std::vector<std::string> words = Words({"/640", "/C", "/800", "/1024", "/640-16"});
    ASSERT_TRUE(ParseCommandWords(words, RecordModeTest, nullptr));
    const std::vector<std::string> expected = {"/640", "/800", "/1024", "/640-16"};
    EXPECT_EQ(modeTests, expected);
    EXPECT_EQ(settings.modeWord, "/640-16");
}

TEST(CommandLine, DefaultsAreRestoredOnEveryParse) {
    // This parse leaves colorDisplay at 1, rleCompress at 0 and the width at 50, so the second one
    // passes only if it resets them itself.
    std::vector<std::string> first = Words({"/C", "/NORLE", "/RX", "50"});
    ASSERT_TRUE(ParseCommandWords(first, nullptr, nullptr));
    std::vector<std::string> second = Words({});
    ASSERT_TRUE(ParseCommandWords(second, nullptr, nullptr));
    EXPECT_EQ(settings.colorDisplay, 0);
    EXPECT_EQ(settings.rleCompress, 1);
    EXPECT_EQ(settings.workWidth, -1);
    EXPECT_EQ(settings.tgaPrefix, "KIVO");
    // The end frame equals the total by default, so an unmodified run covers frames up to 20.
    EXPECT_EQ(settings.frames.totalFrames, 20);
    EXPECT_EQ(settings.frames.endFrame, 20);
    EXPECT_EQ(settings.frames.fadeMidpoint, 50);
    EXPECT_EQ(settings.warpEffects, 1);
    EXPECT_EQ(settings.zoomState, Both);
}

TEST(CommandLine, FewerThanTwoWordsAskForTheUsageScreen) {
    // The vectors are taken by value because the elements of an initializer list are const, while
    // ParseCommandWords needs words it can modify.
    for (std::vector<std::string> words :
         {std::vector<std::string>{}, std::vector<std::string>{"a.tga"}})
        EXPECT_FALSE(ParseCommandWords(words, nullptr, nullptr)) << words.size() << " words";
}

TEST(CommandLineProcess, UsageScreenTextAndExitCode) {
    // Compared with the complete output, so spacing and blank lines count, and nothing may follow
    // the last full stop, not even a line end.
    const std::string usage =
        "TARVIK 2.0 - image morphing\n"
        "\n"
        "Syntax: TARVIK infile outfile <options>\n"
        "        infile     before image (TGA or GIF)\n"
        "        outfile    after image  (TGA or GIF)\n"
        "\n"
        "        OPTIONS:\n"
        "          /1024    1024x768x256c video mode\n"
        "          /800     800x600x256c  video mode\n"
        "          /640     640x480x256c  video mode\n"
        "          /640-16  640x480x16c   video mode\n"
        "          /RX      Specify horizontal resolution\n"
        "          /RY      Specify vertical resolution\n"
        "          /C       Display images in color\n"
        "          /R       Resample images when morphing\n"
        "          /F       Generate .FLI from TGA files\n"
        "          /NORLE   Don't compress TGA files\n"
        "          /T       Text display during morphing (Use with OS/2 or Windows)\n"
        "          /S       Use spline meshes when morphing\n"
        "          /SF      Display full spline detail\n"
        "          /P       Specify spline precision (Default is 3)\n"
        "EXAMPLE: TARVIK BABY.GIF PORTRAIT.GIF /800 /RX 160 /RY 100\n"
        "         Loads BABY.GIF and PORTRAIT.GIF in 160x100 resolution\n"
        "         in 800x600x256c mode.";
    // No words and one word must give the same screen. Two file names are the least that gets past
    // it.
    for (std::vector<std::string> args :
         {std::vector<std::string>{}, std::vector<std::string>{"ONE.TGA"}}) {
        ProcessOptions options;
        options.args = args;
        ProcessResult r = RunTarvik(options);
        EXPECT_EQ(r.exitCode, 1) << args.size() << " words; " << r.err;
        EXPECT_EQ(r.out, usage) << args.size() << " words";
    }
    // The key the usage screen waits for comes from the script.
    ProcessOptions scripted;
    scripted.script = "key x\n";
    ProcessResult r = RunTarvik(scripted);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.out, usage);
}

// Each message is searched for inside the output rather than compared with all of it, so other
// text may surround it.
TEST(CommandLineProcess, BadValuesEndTheRunWithAMessage) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        // Where the text ends in a colon, the colon must follow the word directly. This catches a
        // message that prints a converted or shortened value instead of the word typed.
        const char* message;
    } cases[] = {
        {"/RX 0", {"A.TGA", "B.TGA", "/RX", "0"}, "Invalid horizontal resolution /RX 0"},
        {"/RY -5", {"A.TGA", "B.TGA", "/RY", "-5"}, "Invalid vertical resolution /RY -5"},
        // The word as typed, not the number it converts to.
        {"/RX abc", {"A.TGA", "B.TGA", "/RX", "abc"}, "Invalid horizontal resolution /RX abc:"},
        {"/RX beyond any number",
         {"A.TGA", "B.TGA", "/rx", "99999999999"},
         "Invalid horizontal resolution /RX 99999999999:"},
        {"/RY 12x", {"A.TGA", "B.TGA", "/RY", "0x12"}, "Invalid vertical resolution /RY 0x12:"},
        {"long name", {std::string(300, 'N') + ".TGA", "B.TGA"}, "File name too long"},
    };
    for (const auto& c : cases) {
        ProcessOptions options;
        options.args = c.args;
        ProcessResult r = RunTarvik(options);
        EXPECT_EQ(r.exitCode, 1) << c.name;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.name << ": " << r.out;
    }
    // After the mode test has set a graphics mode, the message comes in text mode.
    std::string dir = MakeTempDir();
    ProcessOptions options;
    options.workDir = dir;
    options.args = {"A.TGA", "B.TGA", "/640", "/RX", "0"};
    options.env = {{"TARVIK_EVENT_LOG", dir + "/events.log"}};
    ProcessResult r = RunTarvik(options);
    EXPECT_EQ(r.exitCode, 1);
    std::string events = ReadWholeFile(dir + "/events.log");
    // Stops here if graphics mode was never entered, because the check below would have no
    // starting point.
    ASSERT_NE(events.find("video mode 101h"), std::string::npos) << events;
    // The search for the text mode entry begins at the position of the graphics entry, so a switch
    // to text mode logged earlier does not count.
    EXPECT_NE(events.find("text mode", events.find("video mode 101h")), std::string::npos)
        << "still in graphics when the message was printed:\n"
        << events;
}

// The words beyond the original: any letter case, values from the next word, their ranges,
// and none of them touches the original options.
TEST(CommandLine, VideoAndUnattendedWords) {
    // An aggregate filled by position in the table below, so the order of the fields here must
    // match the order of the values in each row.
    struct Beyond {
        int makeMp4 = 0, makeGif = 0, videoFps = 25, renderAtOnce = 0, startInWarp = 0;
        int totalFrames = 20, endFrame = 20;
        std::string meshFile;
        bool problem = false;
    };
    struct Case {
        const char* name;
        std::vector<std::string> options;
        Beyond want;
    } cases[] = {
        // mp4, gif, fps, /K, /W, total, end, mesh file, refused
        {"none", {}, {0, 0, 25, 0, 0, 20, 20, "", false}},
        {"/mp4 and /Gif", {"/mp4", "/Gif"}, {1, 1, 25, 0, 0, 20, 20, "", false}},
        {"/fps 30", {"/fps", "30"}, {0, 0, 30, 0, 0, 20, 20, "", false}},
        {"/FPS 1 then 60", {"/FPS", "1", "/FPS", "60"}, {0, 0, 60, 0, 0, 20, 20, "", false}},
        {"/FPS 61", {"/FPS", "61"}, {0, 0, 25, 0, 0, 20, 20, "", true}},
        {"/FPS 0", {"/fps", "0"}, {0, 0, 25, 0, 0, 20, 20, "", true}},
        {"/k and /w", {"/k", "/w"}, {0, 0, 25, 1, 1, 20, 20, "", false}},
        {"/n 7 ends the run at 7", {"/n", "7"}, {0, 0, 25, 0, 0, 7, 7, "", false}},
        {"/N 9999", {"/N", "9999"}, {0, 0, 25, 0, 0, 9999, 9999, "", false}},
        {"/N 10000", {"/N", "10000"}, {0, 0, 25, 0, 0, 20, 20, "", true}},
        {"/N 0", {"/N", "0"}, {0, 0, 25, 0, 0, 20, 20, "", true}},
        {"/N without digits", {"/N", "x"}, {0, 0, 25, 0, 0, 20, 20, "", true}},
        {"/m keeps the name as typed",
         {"/m", "Faces.msh"},
         {0, 0, 25, 0, 0, 20, 20, "Faces.msh", false}},
        {"/M as the last word", {"/M"}, {0, 0, 25, 0, 0, 20, 20, "", false}},
        {"a prefix matches nothing",
         {"/MP", "/KK", "/GIFS", "/WARP"},
         {0, 0, 25, 0, 0, 20, 20, "", false}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words = Words(c.options);
        // Declared inside the loop so that a refusal in one row cannot carry over to the next.
        std::string problem;
        ASSERT_TRUE(ParseCommandWords(words, nullptr, &problem)) << c.name;
        EXPECT_EQ(!problem.empty(), c.want.problem) << c.name << ": " << problem;
        // After a refusal only the problem text is compared. The other values in rows such as /FPS
        // 61 or /N 0 are not checked.
        if (c.want.problem) continue;
        EXPECT_EQ(settings.makeMp4, c.want.makeMp4) << c.name;
        EXPECT_EQ(settings.makeGif, c.want.makeGif) << c.name;
        EXPECT_EQ(settings.videoFps, c.want.videoFps) << c.name;
        EXPECT_EQ(settings.renderAtOnce, c.want.renderAtOnce) << c.name;
        EXPECT_EQ(settings.startInWarp, c.want.startInWarp) << c.name;
        EXPECT_EQ(settings.frames.totalFrames, c.want.totalFrames) << c.name;
        // The first frame stays 1 whatever /N says, so /N 7 gives a run over frames 1 to 7.
        EXPECT_EQ(settings.frames.startFrame, 1) << c.name;
        EXPECT_EQ(settings.frames.endFrame, c.want.endFrame) << c.name;
        EXPECT_EQ(settings.meshFile, c.want.meshFile) << c.name;
        // Two of the older options are checked at their defaults, to show that words such as /MP4
        // or /M do not switch them by accident.
        EXPECT_EQ(settings.splineMorph, 0) << c.name;
        EXPECT_EQ(settings.rleCompress, 1) << c.name;
    }
    std::vector<std::string> argv = {"tarvik", "a.png", "/K", "/x", "/k"};
    std::vector<char*> raw;
    // The pointers lead into the strings of argv, so that vector must stay alive and unchanged
    // while raw is in use.
    for (auto& a : argv) raw.push_back(a.data());
    // The count includes the program name. With 5 the last word, /k, is an option and matches in
    // lower case; with 4 only the /K at index 2 is left, and that position belongs to the second
    // file name.
    EXPECT_TRUE(HasRenderAtOnceWord(5, raw.data()));
    EXPECT_FALSE(HasRenderAtOnceWord(4, raw.data())) << "the second file name is no option";
}
