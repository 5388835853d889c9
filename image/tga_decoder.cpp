/*
 * Decodes a TGA held in memory in two steps. Open parses and checks the header and records the
 * size, row order and packing; ReadRows relies on those fields, moves to the pixel data and passes
 * one unpacked row at a time to the callback. Problems come back as a PictureStatus, so the caller
 * decides what to do about them.
 */
#include "image/tga_decoder.h"

#include <cstdint>
#include <string>

#include "image/declared_size.h"
#include "image/far_block.h"

namespace {

constexpr size_t kHeaderBytes = 18;
constexpr uint8_t kTopDown = 0x20;

// The 18-byte file header as stored, little-endian.
struct TgaHeader {
    uint8_t idLength = 0;
    uint8_t colourMapType = 0;
    uint8_t imageType = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t pixelDepth = 0;
    uint8_t descriptor = 0;
};

// Needs all 18 bytes. Building the 16-bit values byte by byte makes the result independent of host
// byte order and struct padding: 0x80, 0x02 gives 640. Bytes 3 to 11 are not used.
TgaHeader ParseHeader(const uint8_t* bytes) {
    TgaHeader h;
    h.idLength = bytes[0];
    h.colourMapType = bytes[1];
    h.imageType = bytes[2];
    h.width = static_cast<uint16_t>(bytes[12] | bytes[13] << 8);
    h.height = static_cast<uint16_t>(bytes[14] | bytes[15] << 8);
    h.pixelDepth = bytes[16];
    h.descriptor = bytes[17];
    return h;
}

// The header checks, in this order, before anything is allocated.
PictureStatus CheckHeader(const TgaHeader& h) {
    // Tested ahead of the image type, so a true-colour file that also carries a colour map is
    // refused here.
    if (h.colourMapType == 1)
        return PictureFailure(PictureProblem::ColourMap,
                              "TGA files with Color Maps are not supported.\n");
    if (h.imageType != 2 && h.imageType != 10)
        return PictureFailure(PictureProblem::NotTrueColour, "%s is not a True-color Image!\n");
    if (h.pixelDepth != 24)
        return PictureFailure(PictureProblem::Not24Bit, "%s is not a 24-bit True-color Image!\n");
    if (h.width == 0 || h.height == 0)
        return PictureFailure(PictureProblem::NoPixels, "%s has no pixels!\n");
    return {};
}

PictureStatus Damaged() {
    return PictureFailure(PictureProblem::Damaged, "%s is damaged or incomplete!\n");
}

// One row of run-length packets. Packets do not carry over into the next row: pixels of a
// packet that run past the row end are dropped. False when the file ends first.
bool DecodeRleRow(ByteInput& in, uint8_t* row, int32_t width) {
    int32_t count = 0;
    while (count < width) {
        uint8_t c = 0;
        if (!in.ReadByte(c)) return false;
        // The low seven bits hold the length less one: 0x83 is a run of 4 pixels, 0x03 is 4
        // literal pixels.
        int32_t n = (c & 0x7F) + 1;
        int32_t keep = n < width - count ? n : width - count;
        uint8_t* to = row + 3 * count;
        if (c & 0x80) {
            uint8_t pixel[3];
            if (!in.Read(pixel, 3)) return false;
            for (int32_t i = 0; i < keep; ++i, to += 3) {
                to[0] = pixel[0];
                to[1] = pixel[1];
                to[2] = pixel[2];
            }
        } else {
            if (!in.Read(to, static_cast<size_t>(3 * keep))) return false;
            // Dropped literals must still be consumed, or the next row would start in the middle
            // of pixel data. At width 10 with 8 pixels done, a packet of 5 stores 2 pixels and
            // skips 9 bytes.
            if (!in.Skip(static_cast<size_t>(3 * (n - keep)))) return false;
        }
        count += n;
    }
    return true;
}

}  // namespace

PictureStatus TgaDecoder::Open(const uint8_t* data, size_t size) {
    in_ = ByteInput(data, size);
    uint8_t raw[kHeaderBytes];
    if (!in_.Read(raw, kHeaderBytes)) return Damaged();
    const TgaHeader header = ParseHeader(raw);
    PictureStatus status = CheckHeader(header);
    if (!status.ok()) return status;
    const size_t dataStart = kHeaderBytes + header.idLength;
    // The first test must come first: size - dataStart is unsigned and would wrap for a file that
    // ends inside the id field.
    if (size < dataStart ||
        !TgaCanHold(size - dataStart, header.width, header.height, header.imageType == 10))
        return Damaged();
    // Set only after every check has passed, so a refused file leaves these fields as they were.
    width = header.width;
    height = header.height;
    bottomUp = (header.descriptor & kTopDown) == 0;
    runLength_ = header.imageType == 10;
    idLength_ = header.idLength;
    return {};
}

PictureStatus TgaDecoder::ReadRows(SourceRowFn row, void* context) {
    // The pixels start after the optional id field, whose length varies from file to file.
    if (!in_.Seek(kHeaderBytes + static_cast<size_t>(idLength_))) return Damaged();
    FarBlock sourceRow(3 * static_cast<size_t>(width));
    const size_t rowBytes = 3 * static_cast<size_t>(width);
    for (int32_t r = 0; r < height; ++r) {
        uint8_t* source = sourceRow.bytes();
        const bool ok = runLength_ ? DecodeRleRow(in_, source, width) : in_.Read(source, rowBytes);
        if (!ok) return Damaged();
        // The same buffer serves every row, so the callback must use or copy the pixels before it
        // returns. If a later row is damaged, the earlier ones have already been delivered.
        row(context, source, r);
    }
    return {};
}
