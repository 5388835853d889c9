// What a picture decoder answers: success, or the problem with the message the user is shown.
// Decoders never print and never end the run; the loader decides.
#pragma once

#include <cstdint>
#include <string>

enum class PictureProblem {
    None,
    CannotOpen,
    IsDirectory,
    NotGifOrTga,  // no GIF signature: the file is neither of the formats read
    ColourMap,
    NotTrueColour,
    Not24Bit,
    NoPixels,
    NoColourTable,
    Interlaced,
    Not256Colours,
    TooLarge,
    Damaged,
};

struct PictureStatus {
    PictureProblem problem = PictureProblem::None;
    std::string message;  // complete lines, as printed
    bool ok() const { return problem == PictureProblem::None; }
};

// The message with the file name put in for %s (when the text has one).
PictureStatus PictureFailure(PictureProblem problem, const char* text,
                             const std::string& path = {});

struct InputFile;
// Opens the picture file `path` into `in`: success, or why it cannot be read.
PictureStatus OpenPictureFile(InputFile& in, const std::string& path);

// Source rows in file order, `row` counted from 0: blue, green, red triples (TGA) or palette
// indexes (GIF), of the source width.
using SourceRowFn = void (*)(void* context, const uint8_t* row, int32_t r);
