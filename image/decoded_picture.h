// A picture decoded from a file's bytes by one of the outside-library decoders, or the reason
// it could not be. Decoders fill it and never print or end the run; the loader decides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct DecodedPicture {
    bool ok = false;
    std::string reason;  // why not, when !ok
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> bgr;  // blue, green, red, top row first, 3 x width bytes a row
};

enum class PictureKind { None, Png, Jpeg };

// The kind a file's first bytes announce (at least 8 bytes tell a PNG, 3 a JPEG).
PictureKind PictureKindOf(const uint8_t* bytes, size_t size);

// Larger pictures are refused before any pixel memory is taken.
constexpr int64_t kMaxPicturePixels = int64_t{1} << 28;

DecodedPicture DecodePng(const uint8_t* data, size_t size);
DecodedPicture DecodeJpeg(const uint8_t* data, size_t size);
