// The GIF LZW decoder on arbitrary code streams. The first two bytes give the row width and
// the row count (1 to 256 each), the rest is the sub-block data.
#include <cstdint>
#include <vector>

#include "image/gif_lzw.h"

namespace {
void TakeRow(void* context, const uint8_t* indices, int32_t row) {
    auto* sum = static_cast<uint32_t*>(context);
    *sum += indices[0] + static_cast<uint32_t>(row);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    ByteInput in(data + 2, size - 2);
    static GifBitReader bits;
    bits = GifBitReader{};
    bits.in = &in;
    std::vector<uint16_t> prefix(kLzwTableEntries);
    std::vector<uint8_t> suffix(kLzwTableEntries), stack(kLzwTableEntries);
    std::vector<uint8_t> row(static_cast<size_t>(data[0]) + 1);
    uint32_t sum = 0;
    GifRows rows;
    rows.indices = row.data();
    rows.width = data[0] + 1;
    rows.height = data[1] + 1;
    rows.complete = TakeRow;
    rows.context = &sum;
    DecodeLzw(bits, prefix.data(), suffix.data(), stack.data(), rows);
    return 0;
}
