/*
 * Compresses palette indexes with LZW into GIF image data and appends it to a byte vector.
 * AppendGifLzw lengthens the current string while its hash table knows it, then hands the string's
 * code to CodeWriter, which packs bits into bytes and bytes into length-prefixed blocks.
 * CodeWriter::End must come last, as it writes the leftover bits and the closing empty block.
 */
#include "anim/gif_lzw_encoder.h"

#include <cstring>

namespace {

constexpr int kClear = 256;
constexpr int kEnd = 257;
constexpr int kFirstFree = 258;
constexpr int kMaxCode = 4095;
// An open-addressed table of the strings made so far, keyed by (prefix code, next index).
constexpr int kHashSize = 8192;

// Codes least significant bit first, cut into sub-blocks as they fill.
class CodeWriter {
  public:
    explicit CodeWriter(std::vector<uint8_t>& out) : out_(out) {}
    void Put(int code, int size) {
        // Fewer than 8 bits wait between calls: the clear code, 256 in 9 bits, puts out byte 0 and
        // leaves a single 1 bit.
        bits_ |= static_cast<uint64_t>(code) << count_;
        count_ += size;
        while (count_ >= 8) {
            Byte(static_cast<uint8_t>(bits_));
            bits_ >>= 8;
            count_ -= 8;
        }
    }
    void End() {
        if (count_ > 0) Byte(static_cast<uint8_t>(bits_));
        // A length of 0 ends the data, so an empty block must not be flushed ahead of the
        // terminator.
        if (filled_ > 0) Flush();
        out_.push_back(0);
    }

  private:
    void Byte(uint8_t b) {
        block_[filled_++] = b;
        if (filled_ == 255) Flush();
    }
    void Flush() {
        out_.push_back(static_cast<uint8_t>(filled_));
        out_.insert(out_.end(), block_, block_ + filled_);
        filled_ = 0;
    }
    std::vector<uint8_t>& out_;
    uint64_t bits_ = 0;
    int count_ = 0;
    uint8_t block_[255] = {};
    int filled_ = 0;
};

}  // namespace

void AppendGifLzw(const uint8_t* indices, size_t count, std::vector<uint8_t>& out) {
    out.push_back(8);
    CodeWriter codes(out);
    static thread_local int32_t keys[kHashSize];
    static thread_local uint16_t values[kHashSize];
    std::memset(keys, 0xff, sizeof keys);
    int size = 9;
    int next = kFirstFree;
    codes.Put(kClear, size);
    if (count == 0) {
        codes.Put(kEnd, size);
        codes.End();
        return;
    }
    // `prefix` is the code of the string matched so far. Indexes 5, 5, 5 give the codes 256, 5,
    // 258, 257.
    int prefix = indices[0];
    for (size_t i = 1; i < count; ++i) {
        const int c = indices[i];
        const int32_t key = (prefix << 8) | c;
        // The top 13 bits of the product pick one of 8192 slots. At most 3837 codes, 258 to 4094,
        // are stored between clears, so probing always meets a free slot.
        unsigned h = (static_cast<unsigned>(key) * 2654435761u) >> 19;
        while (keys[h] != -1 && keys[h] != key) h = (h + 1) & (kHashSize - 1);
        if (keys[h] == key) {
            prefix = values[h];
            continue;
        }
        codes.Put(prefix, size);
        // The decoder makes its entries one code behind: it widens the codes once the code
        // just written has filled the current width.
        if (next >= (1 << size) && size < 12) ++size;
        if (next >= kMaxCode) {
            codes.Put(kClear, size);
            std::memset(keys, 0xff, sizeof keys);
            size = 9;
            next = kFirstFree;
        } else {
            keys[h] = key;
            values[h] = static_cast<uint16_t>(next++);
        }
        prefix = c;
    }
    codes.Put(prefix, size);
    if (next >= (1 << size) && size < 12) ++size;
    codes.Put(kEnd, size);
    codes.End();
}
