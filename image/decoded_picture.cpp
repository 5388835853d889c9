/*
 * Tells PNG and JPEG apart by their leading bytes, checking the size first so that short input
 * gives None.
 */
#include "image/decoded_picture.h"

#include <cstring>

PictureKind PictureKindOf(const uint8_t* bytes, size_t size) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (size >= 8 && std::memcmp(bytes, kPng, 8) == 0) return PictureKind::Png;
    if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return PictureKind::Jpeg;
    return PictureKind::None;
}
