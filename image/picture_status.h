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
    Undecodable,  // a PNG or JPEG its library refuses; the message gives the library's reason
};

struct PictureStatus {
    PictureProblem problem = PictureProblem::None;
    // Complete lines, as printed; "%s" stands for the file's name, which the decoders working
    // over bytes do not know (NamedMessage puts it in).
    std::string message;
    bool ok() const { return problem == PictureProblem::None; }
};

PictureStatus PictureFailure(PictureProblem problem, const std::string& text);
// The message with the file name put in for its first %s.
std::string NamedMessage(const PictureStatus& status, const std::string& path);
