// The cross-dissolve of two warped rows with a frame's fade weights.
#pragma once

#include <cstdint>

// Every byte: (A x a) div 100 + (B x b) div 100, each quotient truncated on its own (a + b is at
// most 100, so the sum fits a byte).
void ComposeRow(uint8_t* out, const uint8_t* left, const uint8_t* right, int bytes, int a, int b);
