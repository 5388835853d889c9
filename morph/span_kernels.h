// The inner loops of a frame: one span of nearest-sampled pixels read from both pictures and
// dissolved into the frame (or read from the first alone in warp mode), with the widest vector
// instructions the processor has. Every kind gives the same bytes.
#pragma once

#include <cstdint>

#include "morph/frame_schedule.h"

// One picture's side of a span: pixel i reads the three bytes at
// base + ((v + i dv) >> 16) rowBytes + 3 ((u + i du) >> 16), positions in 16.16 inside the
// picture, each pixel with a readable byte after it.
struct SpanSource {
    const uint8_t* base = nullptr;
    int64_t rowBytes = 0;
    int64_t u = 0, v = 0, du = 0, dv = 0;
    // One past the last byte that may be read, when known: then the loops may read whole rows
    // of the picture near the pixels instead of the pixels alone.
    const uint8_t* end = nullptr;
};

// The dissolve of a frame: out = fadeA[left] + fadeB[right] byte by byte, the tables holding
// (x a) div 100 and (x b) div 100 in 16-bit arithmetic.
struct SpanFade {
    FadePercent weights;
    const uint8_t* fadeA = nullptr;
    const uint8_t* fadeB = nullptr;
};

// The kinds of inner loop, from the plainest; a processor runs those up to BestSpanKernel().
enum class SpanKernel { kPortable, kAvx2, kAvx512 };
SpanKernel BestSpanKernel();
// The kind spans use (at most `limit`): for tests of the narrower kinds on a wide processor.
SpanKernel ActiveSpanKernel();
void LimitSpanKernel(SpanKernel limit);

// Whether every byte offset from base of a span of n pixels is below 2^31 - 4, as the vector
// loops need: the positions are inside the picture, so the larger end bounds them all.
bool SpanOffsetsFit(const SpanSource& s, int n);

// Spans of the rows of one triangle: the sides' bases, row bytes and steps are shared, each row
// has its own start sums (lu, lv on the left side, ru, rv on the right), length n >= 1 and
// place in the frame.
struct SpanRow {
    uint8_t* out;
    int n;
    int64_t lu, lv, ru, rv;
};
// Every row as DissolveSpan and CopySpan do each; the u and v of the sides are not read.
void DissolveRows(const SpanSource& left, const SpanSource& right, const SpanRow* rows, int count,
                  const SpanFade& fade);
void CopyRows(const SpanSource& source, const SpanRow* rows, int count);

// n >= 1 pixels of both sides dissolved into out: its 3n bytes, nothing after them touched.
// The offsets of both sides fit.
void DissolveSpan(const SpanSource& left, const SpanSource& right, int n, const SpanFade& fade,
                  uint8_t* out);
// n >= 1 pixels of one side copied into out (3n bytes); its offsets fit.
void CopySpan(const SpanSource& source, int n, uint8_t* out);
// The same for any span: the vector loops where the offsets fit.
void DissolveAnySpan(const SpanSource& left, const SpanSource& right, int n, const SpanFade& fade,
                     uint8_t* out);
void CopyAnySpan(const SpanSource& source, int n, uint8_t* out);
