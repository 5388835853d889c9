// The one shape every picture decoder answers in, whatever its format. A decoder works over the
// file's bytes (the loader opens the file once; a fuzz target feeds bytes straight in): Open
// checks the header and gives the size and row order, ReadRows hands on every row. Decoders
// never print and never end the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "image/picture_status.h"

enum class PictureFormat { Tga, Gif, Png, Jpeg };

// PNG and JPEG by their signature, whatever the name; otherwise TGA for a name ending in "TGA"
// (any case) and GIF for every other name. No TGA or GIF file starts like a PNG or a JPEG, so
// looking at the bytes first changes no load.
PictureFormat PictureFormatOf(const uint8_t* bytes, size_t size, const std::string& name);
// True when the reader for this name is the TGA reader: the last three characters, in any
// letter case, read "TGA". Every other name goes to the GIF reader.
bool IsTgaName(const std::string& path);

// Larger pictures are refused before any pixel memory is taken.
constexpr int64_t kMaxPicturePixels = int64_t{1} << 28;

// A source row in file order, `r` counted from 0: width pixels of blue, green, red.
using SourceRowFn = void (*)(void* context, const uint8_t* row, int32_t r);

class PictureDecoder {
  public:
    virtual ~PictureDecoder() = default;
    // The bytes stay the caller's and must outlive the decoder. Nothing is allocated for pixels
    // before the header checks pass; PNG and JPEG, decoded by their libraries, are decoded
    // whole here.
    virtual PictureStatus Open(const uint8_t* data, size_t size) = 0;
    // Every row in file order; Damaged when the data ends before the picture does.
    virtual PictureStatus ReadRows(SourceRowFn row, void* context) = 0;

    int32_t width = 0;      // source width S_w
    int32_t height = 0;     // source height S_h
    bool bottomUp = false;  // the first row given is the picture's bottom row
};

// `turnAsRecorded`: a JPEG is turned by its EXIF orientation, as viewers show it (false keeps
// it as stored).
std::unique_ptr<PictureDecoder> MakePictureDecoder(PictureFormat format,
                                                   bool turnAsRecorded = true);

// The formats whose libraries decode a picture whole: Open leaves the picture in `bgr_`, top row
// first, and ReadRows hands its rows on.
class WholePictureDecoder : public PictureDecoder {
  public:
    PictureStatus ReadRows(SourceRowFn row, void* context) override;

  protected:
    // The library's refusal, in the words the user is shown.
    static PictureStatus Refused(const std::string& reason);
    std::vector<uint8_t> bgr_;
};
