// The TGA decoder: 24-bit true-colour files, uncompressed (type 2) or run-length encoded
// (type 10), bottom-up or top-down.
#pragma once

#include <cstdint>

#include "image/byte_input.h"
#include "image/picture_decoder.h"

class TgaDecoder : public PictureDecoder {
  public:
    // Checks the header, in this order: colour map, image type, pixel depth, a picture with
    // pixels.
    PictureStatus Open(const uint8_t* data, size_t size) override;
    // Every row in file order, S_w pixels of blue, green, red.
    PictureStatus ReadRows(SourceRowFn row, void* context) override;

  private:
    ByteInput in_;
    bool runLength_ = false;
    int idLength_ = 0;
};
