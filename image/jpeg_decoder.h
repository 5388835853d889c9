// JPEG through libjpeg-turbo: baseline and progressive, grey or YCbCr, as blue, green, red, turned
// by its EXIF orientation unless told to keep it as stored.
#pragma once

#include "image/picture_decoder.h"

class JpegDecoder : public WholePictureDecoder {
  public:
    explicit JpegDecoder(bool turnAsRecorded = true) : turn_(turnAsRecorded) {}
    PictureStatus Open(const uint8_t* data, size_t size) override;

  private:
    bool turn_ = true;
};
