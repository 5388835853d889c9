// The GIF decoder: the first image of a non-interlaced 256-colour GIF87a or GIF89a file, LZW
// minimum code size 8.
#pragma once

#include <cstdint>

#include "image/byte_input.h"
#include "image/picture_decoder.h"

class GifDecoder : public PictureDecoder {
  public:
    // Reads everything up to the image data: signature, screen descriptor, colour tables,
    // extension blocks, image descriptor, minimum code size.
    PictureStatus Open(const uint8_t* data, size_t size) override;
    // Every row in file order (top-down), the palette indexes looked up in the colour table;
    // Damaged when the data is not a whole picture.
    PictureStatus ReadRows(SourceRowFn row, void* context) override;

  private:
    ByteInput in_;
    // The colour table as blue, green, red and a spare byte, so that a pixel is one 4-byte copy.
    uint8_t colour_[256][4] = {};
};
