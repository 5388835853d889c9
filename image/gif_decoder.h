// The GIF decoder: the first image of a non-interlaced 256-colour GIF87a or GIF89a file, LZW
// minimum code size 8. It answers with a status and never prints or ends the run.
#pragma once

#include <cstdint>
#include <string>

#include "image/input_file.h"
#include "image/picture_status.h"

struct GifDecoder {
    InputFile in;
    std::string path;
    int32_t width = 0;   // source width S_w
    int32_t height = 0;  // source height S_h
    // The colour table as blue, green, red and a spare byte, so that a pixel is one 4-byte copy.
    uint8_t colour[256][4] = {};

    // Reads everything up to the image data: signature, screen descriptor, colour tables,
    // extension blocks, image descriptor, minimum code size.
    PictureStatus Open(const std::string& file);
    // Every row of palette indexes in file order (top-down); Damaged when the data is not a
    // whole picture.
    PictureStatus ReadRows(SourceRowFn row, void* context);
};
