#include "morph/frame_compose.h"

void ComposeRow(uint8_t* out, const uint8_t* left, const uint8_t* right, int bytes, int a, int b) {
    const uint16_t wa = static_cast<uint16_t>(a);
    const uint16_t wb = static_cast<uint16_t>(b);
    // 16-bit products and constant divisors: the compiler turns this into vector multiplies.
    for (int i = 0; i < bytes; ++i) {
        const uint16_t pa = static_cast<uint16_t>(left[i] * wa);
        const uint16_t pb = static_cast<uint16_t>(right[i] * wb);
        out[i] = static_cast<uint8_t>(pa / 100 + pb / 100);
    }
}
