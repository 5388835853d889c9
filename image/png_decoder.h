// PNG through libpng: every colour type and bit depth comes out as 8-bit blue, green, red.
#pragma once

#include "image/picture_decoder.h"

class PngDecoder : public WholePictureDecoder {
  public:
    PictureStatus Open(const uint8_t* data, size_t size) override;
};
