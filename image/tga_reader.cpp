/*
 * Loads a TGA file straight into one slot of the image store, holding just one source row and one
 * resampled row at a time. ReadTga checks the header, settles the working size, then decodes,
 * narrows or widens, and stores each row in file order. Image 1 has to be read before image 2,
 * because only that call allocates the store. There is no status to return: a failure prints its
 * message and ends the program.
 */
#include "image/tga_reader.h"

#include <cstdint>

#include "app/exit_codes.h"
#include "app/program_end.h"
#include "app/settings.h"
#include "image/far_block.h"
#include "image/image_store.h"
#include "image/input_file.h"
#include "image/panel_scale.h"
#include "image/resample.h"
#include "platform/terminal.h"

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

// Bytes are combined low first, so 0x38, 0x04 gives 1080 on a host of either byte order. The
// caller must supply 18 bytes.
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

// The format must contain exactly one %s, for the path. As this does not return, callers carry on
// after it without an else branch.
[[noreturn]] void Refuse(const char* format, const std::string& path, int exitCode) {
    platform::TextPrintf(format, path.c_str());
    EndProgram(exitCode);
}

// The header checks, in this order, before anything is allocated.
void CheckHeader(const TgaHeader& h, const std::string& path) {
    if (h.colourMapType == 1) {
        // This message has no place for the path, so it is printed directly and not through
        // Refuse.
        platform::TextPrint("TGA files with Color Maps are not supported.\n");
        EndProgram(1);
    }
    if (h.imageType != 2 && h.imageType != 10) Refuse("%s is not a True-color Image!\n", path, 1);
    if (h.pixelDepth != 24) Refuse("%s is not a 24-bit True-color Image!\n", path, 1);
    // A zero width must not get through: as the working width it would become the divisor in
    // HorizontalStep.
    if (h.width == 0 || h.height == 0) Refuse("%s has no pixels!\n", path, 1);
}

// One row of run-length packets. Packets do not carry over into the next row: pixels of a
// packet that run past the row end are dropped. False when the file ends first.
bool DecodeRleRow(InputFile& in, uint8_t* row, int32_t width) {
    int32_t count = 0;
    while (count < width) {
        uint8_t c = 0;
        if (!in.ReadByte(c)) return false;
        int32_t n = (c & 0x7F) + 1;
        // Limits what is stored to the room left in the row: a run of 128 pixels at the start of a
        // row 100 wide stores 100 and drops 28.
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
            // Moves past the literals that did not fit, so that the next read finds a packet
            // header.
            if (!in.Skip(static_cast<size_t>(3 * (n - keep)))) return false;
        }
        // Adds the full packet length, so count may end above width; the loop only needs it to
        // reach width.
        count += n;
    }
    return true;
}

}  // namespace

void ReadTga(const std::string& path, int image) {
    InputFile in;
    if (!in.Open(path))
        Refuse(in.isDirectory ? "%s is a directory, not a picture!\n" : "Cannot open file %s\n", path,
               kExitPictureUnreadable);

    uint8_t raw[kHeaderBytes];
    if (!in.Read(raw, kHeaderBytes)) Refuse("%s is damaged or incomplete!\n", path, 1);
    TgaHeader header = ParseHeader(raw);
    CheckHeader(header, path);

    const int32_t sourceWidth = header.width;
    const int32_t sourceHeight = header.height;
    // Must precede the read of settings.workWidth below, which may not have a value until the
    // source supplies one.
    TakeWorkingSize(sourceWidth, sourceHeight, path.c_str(), 1);
    SetPanelScaleForPanels();
    const int32_t width = settings.workWidth;
    const int32_t step = HorizontalStep(sourceWidth, width);

    if (image == 1) {
        // Allocation waits until the working size is known. The second image uses the store made
        // for the first.
        AllocateImageStore();
        platform::TextPrint("Loading left image...\n");
    }
    // Skips the id field, up to 255 bytes between the header and the pixels.
    if (!in.Seek(static_cast<long>(kHeaderBytes + header.idLength)))
        Refuse("%s is damaged or incomplete!\n", path, 1);

    FarBlock sourceRow(3 * static_cast<size_t>(sourceWidth));
    FarBlock outputRow(3 * static_cast<size_t>(width));
    FarBlock columns(sizeof(int32_t) * static_cast<size_t>(width));
    FillColumnTable(columns.as<int32_t>(), step, sourceWidth, width);
    // At equal widths the step is exactly 1000 and the table maps each column to itself, so the
    // source row can be stored without copying.
    const bool copyRows = sourceWidth == width;
    const int32_t* column = columns.as<int32_t>();

    // A clear bit means that the file's first row is the bottom of the picture.
    VerticalRule rule = MakeVerticalRule(sourceHeight, image, (header.descriptor & kTopDown) == 0);
    const bool runLength = header.imageType == 10;
    const size_t rowBytes = 3 * static_cast<size_t>(sourceWidth);
    for (int32_t r = 0; r < sourceHeight; ++r) {
        uint8_t* source = sourceRow.bytes();
        // Decoding covers the full source width even when the output is narrower, since the input
        // must end up at the start of the next row.
        bool ok = runLength ? DecodeRleRow(in, source, sourceWidth) : in.Read(source, rowBytes);
        if (!ok) Refuse("%s is damaged or incomplete!\n", path, 1);
        const uint8_t* row = source;
        if (!copyRows) {
            uint8_t* out = outputRow.bytes();
            for (int32_t x = 0; x < width; ++x, out += 3) {
                // Column numbers count pixels of three bytes, so column 5 starts at byte 15.
                const uint8_t* from = source + 3 * column[x];
                out[0] = from[0];
                out[1] = from[1];
                out[2] = from[2];
            }
            row = outputRow.bytes();
        }
        // Rows go in with r rising from 0, as enlarging needs: the rule remembers the next target
        // row to fill.
        StoreSourceRow(rule, row, r);
    }
    in.Close();
}
