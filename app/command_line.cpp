/*
 * Turns the program's words into the global `settings`, and answers the requests for help and
 * version. ParseCommandLine copies the words into commandWords and hands them to
 * ParseCommandWords, which resets the settings, reads the two file names, walks the options and
 * then checks the numeric ranges. The walk goes to the end even after an error; only the first
 * problem is kept, and ParseCommandLine prints it and ends the program. HasRenderAtOnceWord and
 * PrintInfoIfAsked scan argv by themselves and touch neither the settings nor commandWords, so
 * they can run before the parse.
 */
#include "app/command_line.h"

#include <cctype>
#include <cstdio>

#include "base/exit_codes.h"
#include "base/program_end.h"
#include "base/settings.h"
#include "base/text_mode.h"
#include "platform/dos_directory.h"
#include "platform/keyboard.h"
#include "platform/terminal.h"

std::vector<std::string> commandWords;

namespace {

// The C library's decimal conversion: leading white space, an optional sign, digits up to the
// first non-digit; no digits give 0. Saturates instead of overflowing.
long DecimalValue(const std::string& word) {
    size_t i = 0;
    while (i < word.size() && std::isspace(static_cast<unsigned char>(word[i]))) ++i;
    bool negative = false;
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) negative = word[i++] == '-';
    // No further digit is taken once the value has reached 1000000000, so at most ten significant
    // digits count: 12345678901 gives 1234567890. That is still far above each limit checked
    // later, so a huge number is refused and does not wrap into range.
    long value = 0;
    for (; i < word.size() && std::isdigit(static_cast<unsigned char>(word[i])); ++i)
        if (value < 1000000000L) value = value * 10 + (word[i] - '0');
    return negative ? -value : value;
}

void UpperCaseInPlace(std::string& word) {
    for (char& c : word)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

// A 16-bit field takes the value as the original's int assignment did.
int16_t As16(long value) {
    // Keeps the low 16 bits: 65636 becomes 100 and 40000 becomes -25536. Range checks therefore
    // look at the long value and not at the field.
    return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF));
}

// Our own number options take a whole word of digits: "/N abc" is not 0 frames.
bool WholeNumberWord(const std::string& word) {
    // A sign counts only with something after it: "+5" passes, while "-" alone fails the digit
    // test and an empty word fails the length test.
    size_t i = word.size() > 1 && (word[0] == '+' || word[0] == '-') ? 1 : 0;
    if (i == word.size()) return false;
    for (; i < word.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(word[i]))) return false;
    return true;
}

// -1 is what width and height hold when their option was not given; 32767 is the most a signed
// 16-bit field can hold.
bool ValidSize(long value) {
    return value == -1 || (value >= 1 && value <= 32767);
}

}  // namespace

bool IsModeWord(const std::string& word) {
    return word == "/1024" || word == "/800" || word == "/640" || word == "/640-16";
}

// Changes `words` as it goes, upper-casing option words in place, and puts `settings` back to
// defaults even when it returns false. False means only that the two file names are missing; a bad
// value still returns true, with its message in `problem`, so the caller must look at both.
// `problem` may be null, and then those messages are dropped.
bool ParseCommandWords(std::vector<std::string>& words, void (*modeTest)(const std::string& word),
                       std::string* problem) {
    settings = Settings{};
    if (problem != nullptr) problem->clear();
    if (words.size() < 2) return false;

    auto report = [&](const std::string& text) {
        if (problem != nullptr && problem->empty()) *problem = text;
    };
    for (int i = 0; i < 2; ++i) {
        if (words[i].size() > kMaxPathChars)
            report("File name too long (more than 255 characters): " + words[i].substr(0, 40) +
                   "...");
    }
    settings.leftImagePath = words[0].substr(0, kMaxPathChars);
    settings.rightImagePath = words[1].substr(0, kMaxPathChars);

    long width = -1;
    long height = -1;
    // The value words as typed, for the message: the converted number can hide what was wrong.
    std::string widthWord;
    std::string heightWord;
    long frameCount = 0;
    bool haveFrameCount = false;
    std::string frameWord;
    long fps = 25;
    std::string fpsWord = "25";
    long autoLines = 0;
    bool haveAutoLines = false;
    std::string autoWord;
    // The word an option took as its value (a value is looked at as an option too, as the
    // original did, but it is no unknown word), and the words that matched nothing.
    size_t valueAt = 0;
    std::vector<std::string> unknown;
    // Value words get a turn of their own too and can act as options: in "/M /gif" the mesh file
    // is "/gif", and the next turn also switches the GIF on.
    for (size_t i = 2; i < words.size(); ++i) {
        std::string& word = words[i];
        bool hasValue = i + 1 < words.size();
        long value = hasValue ? DecimalValue(words[i + 1]) : 0;
        // Tested before the upper-casing; with several mode words each one is handed to modeTest,
        // and the last stays in settings.modeWord.
        if (IsModeWord(word)) {
            settings.modeWord = word;
            if (modeTest != nullptr) modeTest(word);
        } else {
            const std::string typed = word;
            UpperCaseInPlace(word);
            if (word == "/N" || word == "/FPS" || word == "/M" || word == "/O" || word == "/PFX" ||
                word == "/AUTO") {
                if (!hasValue) {
                    std::printf("Option %s needs a value after it; ignored.\n", word.c_str());
                } else if (word == "/O") {
                    valueAt = i + 1;
                    settings.outputDirWord = words[i + 1];
                    if (!platform::IsDirectory(words[i + 1]))
                        report("Output directory " + words[i + 1] + " does not exist!");
                } else if (word == "/PFX") {
                    valueAt = i + 1;
                    // The rules of the prefix field: upper-cased, four characters, no separator.
                    std::string prefix = words[i + 1];
                    // A refused prefix leaves settings.tgaPrefix as it was. An accepted one is cut
                    // after the upper-casing, so "sunset" becomes "SUNS".
                    if (prefix.find(platform::kPathSeparator) != std::string::npos) {
                        report("No \"/\" in a prefix! /PFX " + prefix + " refused.");
                    } else {
                        UpperCaseInPlace(prefix);
                        settings.tgaPrefix = prefix.substr(0, 4);
                    }
                } else if (word == "/N") {
                    valueAt = i + 1;
                    // A word that is no whole number becomes 0, which lies outside 1 to 9999, so
                    // the check after the loop refuses it and quotes the word as typed. "12x"
                    // would otherwise pass as 12. /AUTO and /FPS do the same.
                    frameCount = WholeNumberWord(words[i + 1]) ? value : 0;
                    frameWord = words[i + 1];
                    haveFrameCount = true;
                } else if (word == "/AUTO") {
                    valueAt = i + 1;
                    autoLines = WholeNumberWord(words[i + 1]) ? value : 0;
                    autoWord = words[i + 1];
                    haveAutoLines = true;
                } else if (word == "/FPS") {
                    valueAt = i + 1;
                    fps = WholeNumberWord(words[i + 1]) ? value : 0;
                    fpsWord = words[i + 1];
                } else {
                    valueAt = i + 1;
                    // A file name, taken as typed before its own turn upper-cases it.
                    settings.meshFile = words[i + 1].substr(0, kMaxPathChars);
                }
            } else if (word == "/MP4") {
                settings.makeMp4 = 1;
            } else if (word == "/GIF") {
                settings.makeGif = 1;
            } else if (word == "/K") {
                settings.renderAtOnce = 1;
            } else if (word == "/W") {
                settings.startInWarp = 1;
            } else if (word == "/FACE") {
                settings.faceMeshes = 1;
            } else if (word == "/RX" || word == "/RY" || word == "/P") {
                if (!hasValue) {
                    std::printf("Option %s needs a value after it; ignored.\n", word.c_str());
                } else if (word == "/RX") {
                    valueAt = i + 1;
                    // The full value is kept next to the 16-bit field for the check after the
                    // loop: /RX 65636 stores 100 in the field, but width stays 65636 and is
                    // refused.
                    width = value;
                    widthWord = words[i + 1];
                    settings.workWidth = As16(value);
                } else if (word == "/RY") {
                    valueAt = i + 1;
                    height = value;
                    heightWord = words[i + 1];
                    settings.workHeight = As16(value);
                } else {
                    valueAt = i + 1;
                    settings.splinePrecision = As16(value);
                }
            } else if (word == "/C") {
                settings.colorDisplay = 1;
            } else if (word == "/R") {
                settings.resample = 1;
            } else if (word == "/F") {
                settings.makeFli = 1;
            } else if (word == "/NORLE") {
                settings.rleCompress = 0;
            } else if (word == "/T") {
                settings.textDisplay = 1;
            } else if (word == "/S") {
                settings.splineMorph = 1;
            } else if (word == "/SF") {
                settings.fullSplineDisplay = 1;
            } else if (word == "/HANDLES") {
                settings.startWithHandles = 1;
            } else if (word == "/NOTGA") {
                settings.noFrameFiles = 1;
            } else if (word == "/FIT") {
                settings.fitPicture = 1;
            } else if (word == "/NOEXIF") {
                settings.noExif = 1;
            } else if (i != valueAt && !word.empty() && word[0] == '/') {
                // valueAt still holds the index of the last value word taken, so a path such as
                // "/tmp/points" after /M is not listed as unknown. It starts at 0, an index the
                // loop never reaches.
                unknown.push_back(typed);
            }
        }
        // Runs on each turn, so "/P 0" or a value without digits leaves a precision of 1.
        if (settings.splinePrecision < 1) settings.splinePrecision = 1;
    }
    // The original ignores a word it does not know, and the program on the screen keeps that.
    // Unattended, a typo would silently cost the video: it is named.
    if (settings.renderAtOnce != 0)
        for (const std::string& word : unknown)
            std::fprintf(stderr, "Unknown option %s ignored\n", word.c_str());
    // Without a video to take them, or with an FLI to be made from them, the frames are files.
    if (settings.renderAtOnce != 0 && settings.noFrameFiles != 0 &&
        ((settings.makeMp4 == 0 && settings.makeGif == 0) || settings.makeFli != 0))
        std::fprintf(stderr, "/NOTGA needs /MP4 or /GIF and no /F: the frames are written\n");
    // The ranges are checked once the loop is over, so only the last use of an option counts: "/N
    // 0 /N 5" gives 5 frames. /O and /PFX report during the loop, so their message wins over a
    // range message.
    if (!ValidSize(width))
        report("Invalid horizontal resolution /RX " + widthWord + ": it must be from 1 to 32767.");
    if (!ValidSize(height))
        report("Invalid vertical resolution /RY " + heightWord + ": it must be from 1 to 32767.");
    // totalFrames and endFrame move together, so that the run ends at its last frame; the start
    // frame keeps its default. Without /N both keep theirs as well.
    if (haveFrameCount && (frameCount < 1 || frameCount > 9999))
        report("Invalid frame count /N " + frameWord + ": it must be from 1 to 9999.");
    else if (haveFrameCount)
        settings.frames.totalFrames = settings.frames.endFrame = As16(frameCount);
    // The lower limit matters to MakeEvenMeshes, which divides by n - 1.
    if (haveAutoLines && (autoLines < 2 || autoLines > 50))
        report("Invalid mesh size /AUTO " + autoWord + ": it must be from 2 to 50.");
    else if (haveAutoLines)
        settings.autoMeshLines = As16(autoLines);
    // fps starts at 25 and so passes when /FPS is absent; no flag like haveFrameCount is needed.
    if (fps < 1 || fps > 60)
        report("Invalid frame rate /FPS " + fpsWord + ": it must be from 1 to 60.");
    else
        settings.videoFps = As16(fps);
    return true;
}

// Starts at 3, past the program name and the two file names, and upper-cases a copy so that argv
// stays as typed. Like the parse, it also counts a "/k" that stands as another option's value.
bool HasRenderAtOnceWord(int argc, char** argv) {
    for (int i = 3; i < argc; ++i) {
        std::string word = argv[i];
        UpperCaseInPlace(word);
        if (word == "/K") return true;
    }
    return false;
}

void PrintUsage() {
    static const char* const kLines[] = {
        "TARVIK 2.0 - image morphing",
        "",
        "Syntax: TARVIK infile outfile <options>",
        "        infile     before image (TGA or GIF)",
        "        outfile    after image  (TGA or GIF)",
        "",
        "        OPTIONS:",
        "          /1024    1024x768x256c video mode",
        "          /800     800x600x256c  video mode",
        "          /640     640x480x256c  video mode",
        "          /640-16  640x480x16c   video mode",
        "          /RX      Specify horizontal resolution",
        "          /RY      Specify vertical resolution",
        "          /C       Display images in color",
        "          /R       Resample images when morphing",
        "          /F       Generate .FLI from TGA files",
        "          /NORLE   Don't compress TGA files",
        "          /T       Text display during morphing (Use with OS/2 or Windows)",
        "          /S       Use spline meshes when morphing",
        "          /SF      Display full spline detail",
        "          /P       Specify spline precision (Default is 3)",
        "EXAMPLE: TARVIK BABY.GIF PORTRAIT.GIF /800 /RX 160 /RY 100",
        "         Loads BABY.GIF and PORTRAIT.GIF in 160x100 resolution",
    };
    for (const char* line : kLines) platform::TextPrintf("%s\n", line);
    platform::TextPrint("         in 800x600x256c mode.");
}

// The words of "Beyond the original", one line each, after the usage screen.
static const char* const kBeyondLines[] = {
    "Beyond the original (options in any letter case):",
    "  PNG, JPEG and GIF pictures of any kind load too",
    "  /N n       total frames, start 1, end n (1 to 9999)",
    "  /W         start in warp mode",
    "  /M file    load a mesh file at start-up (/M LAST: the meshes kept at the last end)",
    "  /K         render at once with no window, then end",
    "  /MP4       also <prefix>.mp4 (H.264) of the frames",
    "  /GIF       also <prefix>.gif, an animated GIF",
    "  /FPS n     frame rate of the videos, 1 to 60 (default 25)",
    "  /NOTGA     with /MP4 or /GIF: the videos only, no frame files",
    "  /O dir     the output directory of frames and videos",
    "  /PFX name  the frame prefix (its first four characters)",
    "  /FIT       letterbox the after picture instead of stretching it",
    "  /NOEXIF    keep a JPEG picture as stored, not turned as its camera said",
    "  /HANDLES   point handles shown from the start",
    "  /AUTO n    an n x n mesh (2 to 50), mesh 2 matched to the pictures",
    "  /FACE      both meshes from the faces in the pictures, as L makes them",
    "  --help, -h this screen; --version the version",
};

// Looks at all words, the file name places included, and the first match decides which text is
// printed. The comparison is exact, so "--HELP" is not one of them.
bool PrintInfoIfAsked(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--version") {
            platform::TextPrintf("%s\n", kVersionLine);
            return true;
        }
        if (word == "--help" || word == "-h") {
            PrintUsage();
            platform::TextPrint("\n\n");
            for (const char* line : kBeyondLines) platform::TextPrintf("%s\n", line);
            return true;
        }
    }
    return false;
}

void ParseCommandLine(int argc, char** argv, void (*modeTest)(const std::string& word)) {
    // Cleared first so that a second call does not append to the old words. The parse works on
    // this list itself, which is how the upper-cased options stay in it.
    commandWords.clear();
    for (int i = 1; i < argc; ++i) commandWords.emplace_back(argv[i]);
    std::string problem;
    if (!ParseCommandWords(commandWords, modeTest, &problem)) {
        PrintUsage();
        platform::ReadKey();
        EndProgram(kExitStartUp);
    }
    if (!problem.empty()) {
        // The mode test may have left a graphics mode set.
        ReturnToTextMode();
        platform::TextPrintf("%s\n", problem.c_str());
        EndProgram(kExitStartUp);
    }
}
