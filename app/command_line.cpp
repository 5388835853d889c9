#include "app/command_line.h"

#include <cctype>
#include <cstdio>

#include "base/exit_codes.h"
#include "base/program_end.h"
#include "base/settings.h"
#include "base/text_mode.h"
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
    return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF));
}

bool ValidSize(long value) {
    return value == -1 || (value >= 1 && value <= 32767);
}

}  // namespace

bool IsModeWord(const std::string& word) {
    return word == "/1024" || word == "/800" || word == "/640" || word == "/640-16";
}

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
    long fps = 25;
    for (size_t i = 2; i < words.size(); ++i) {
        std::string& word = words[i];
        bool hasValue = i + 1 < words.size();
        long value = hasValue ? DecimalValue(words[i + 1]) : 0;
        if (IsModeWord(word)) {
            settings.modeWord = word;
            if (modeTest != nullptr) modeTest(word);
        } else {
            UpperCaseInPlace(word);
            if (word == "/N" || word == "/FPS" || word == "/M") {
                if (!hasValue) {
                    std::printf("Option %s needs a value after it; ignored.\n", word.c_str());
                } else if (word == "/N") {
                    frameCount = value;
                    haveFrameCount = true;
                } else if (word == "/FPS") {
                    fps = value;
                } else {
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
                    width = value;
                    widthWord = words[i + 1];
                    settings.workWidth = As16(value);
                } else if (word == "/RY") {
                    height = value;
                    heightWord = words[i + 1];
                    settings.workHeight = As16(value);
                } else {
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
            }
        }
        if (settings.splinePrecision < 1) settings.splinePrecision = 1;
    }
    if (!ValidSize(width))
        report("Invalid horizontal resolution /RX " + widthWord + ": it must be from 1 to 32767.");
    if (!ValidSize(height))
        report("Invalid vertical resolution /RY " + heightWord + ": it must be from 1 to 32767.");
    if (haveFrameCount && (frameCount < 1 || frameCount > 9999))
        report("Invalid frame count /N " + std::to_string(frameCount) +
               ": it must be from 1 to 9999.");
    else if (haveFrameCount)
        settings.frames.totalFrames = settings.frames.endFrame = As16(frameCount);
    if (fps < 1 || fps > 60)
        report("Invalid frame rate /FPS " + std::to_string(fps) + ": it must be from 1 to 60.");
    else
        settings.videoFps = As16(fps);
    return true;
}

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

void ParseCommandLine(int argc, char** argv, void (*modeTest)(const std::string& word)) {
    commandWords.clear();
    for (int i = 1; i < argc; ++i) commandWords.emplace_back(argv[i]);
    std::string problem;
    if (!ParseCommandWords(commandWords, modeTest, &problem)) {
        PrintUsage();
        platform::ReadKey();
        EndProgram(1);
    }
    if (!problem.empty()) {
        // The mode test may have left a graphics mode set.
        ReturnToTextMode();
        platform::TextPrintf("%s\n", problem.c_str());
        EndProgram(kExitStartUp);
    }
}
