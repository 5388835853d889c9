// GIF through giflib, for the files the original's reader refuses: fewer than 256 colours (a
// smaller LZW code size), interlaced images, and so most GIFs made today. The first image of the
// file, placed on its logical screen, as blue, green, red.
#pragma once

#include "image/picture_decoder.h"

class GiflibDecoder : public WholePictureDecoder {
  public:
    PictureStatus Open(const uint8_t* data, size_t size) override;
};
