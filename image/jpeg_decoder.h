// JPEG through libjpeg-turbo: baseline and progressive, grey or YCbCr, as blue, green, red.
#pragma once

#include "image/picture_decoder.h"

class JpegDecoder : public WholePictureDecoder {
  public:
    PictureStatus Open(const uint8_t* data, size_t size) override;
};
