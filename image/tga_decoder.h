// The TGA decoder: 24-bit true-colour files, uncompressed (type 2) or run-length encoded
// (type 10), bottom-up or top-down. It answers with a status and never prints or ends the run.
#pragma once

#include <cstdint>
#include <string>

#include "image/input_file.h"
#include "image/picture_status.h"

struct TgaDecoder {
    InputFile in;
    std::string path;
    int32_t width = 0;   // source width S_w
    int32_t height = 0;  // source height S_h
    bool bottomUp = false;
    bool runLength = false;
    int idLength = 0;

    // Opens the file and checks its header, in this order: colour map, image type, pixel depth,
    // a picture with pixels. Nothing is allocated before the checks.
    PictureStatus Open(const std::string& file);
    // Every row in file order, S_w pixels of blue, green, red; Damaged when the file ends first.
    PictureStatus ReadRows(SourceRowFn row, void* context);
};
