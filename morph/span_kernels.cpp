#include "morph/span_kernels.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
// GCC 12 under -fsanitize=thread takes the intrinsics' own undefined-vector idiom for an
// uninitialised read (GCC bug 105593); the warning points into this header alone.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#define TARVIK_WIDE_SPANS 1
#define TARVIK_AVX2 __attribute__((target("avx2")))
#define TARVIK_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))
#endif

namespace {

inline uint32_t Load4(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void Store4(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}

// Whether the 16-bit lanes compute the tables' (x a) div 100 as (x a 5243) >> 19: x a <= 25500.
bool WeightsInLanes(FadePercent w) {
    return w.a >= 0 && w.a <= 100 && w.b >= 0 && w.b <= 100;
}

// A span's source positions as one 64-bit word, v in the high half and u in the low, both in
// 16.16 and inside the picture (so below 2^31) at every pixel of the span: one add steps both.
// A negative u step borrows from the high half through the carry of every add, which its step
// makes up for. Fewer registers than four sums keep the loop out of the stack.
struct Walk {
    uint64_t at, step;
    explicit Walk(const SpanSource& s)
        : at((static_cast<uint64_t>(static_cast<uint32_t>(s.v)) << 32) |
             static_cast<uint32_t>(s.u)),
          step((static_cast<uint64_t>(s.dv - (s.du < 0 ? 1 : 0)) << 32) +
               static_cast<uint32_t>(s.du)) {}

    // Pixel (u, v) as an offset in a picture with rows of `row` bytes; then the next pixel.
    int64_t Next(int64_t row) {
        const int64_t offset = static_cast<int64_t>(at >> 48) * row +
                               3 * static_cast<int64_t>(static_cast<uint32_t>(at) >> 16);
        at += step;
        return offset;
    }
};

// Pixels are stored as 32-bit words in ascending order, each spare byte landing on the next
// pixel of the span before that is written, so the last pixel goes byte by byte.
void DissolvePortable(const SpanSource& l, const SpanSource& r, int n, const SpanFade& fade,
                      uint8_t* out) {
    const int64_t lRow = l.rowBytes, rRow = r.rowBytes;
    Walk lw(l), rw(r);
    auto left = [&] { return l.base + lw.Next(lRow); };
    auto right = [&] { return r.base + rw.Next(rRow); };
    int i = 0;
#if defined(__SSE2__)
    // Four pixels at once in 16-bit lanes.
    if (WeightsInLanes(fade.weights)) {
        const __m128i wa = _mm_set1_epi16(fade.weights.a), wb = _mm_set1_epi16(fade.weights.b);
        const __m128i magic = _mm_set1_epi16(5243), zero = _mm_setzero_si128();
        auto scaled = [&](__m128i bytes, __m128i weight) {
            return _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(bytes, weight), magic), 3);
        };
        for (; i + 4 < n; i += 4, out += 12) {
            const uint32_t a0 = Load4(left()), a1 = Load4(left()), a2 = Load4(left()),
                           a3 = Load4(left());
            const uint32_t b0 = Load4(right()), b1 = Load4(right()), b2 = Load4(right()),
                           b3 = Load4(right());
            const __m128i va = _mm_setr_epi32(static_cast<int>(a0), static_cast<int>(a1),
                                              static_cast<int>(a2), static_cast<int>(a3));
            const __m128i vb = _mm_setr_epi32(static_cast<int>(b0), static_cast<int>(b1),
                                              static_cast<int>(b2), static_cast<int>(b3));
            const __m128i lo = _mm_add_epi16(scaled(_mm_unpacklo_epi8(va, zero), wa),
                                             scaled(_mm_unpacklo_epi8(vb, zero), wb));
            const __m128i hi = _mm_add_epi16(scaled(_mm_unpackhi_epi8(va, zero), wa),
                                             scaled(_mm_unpackhi_epi8(vb, zero), wb));
            const __m128i packed = _mm_packus_epi16(lo, hi);
            Store4(out, static_cast<uint32_t>(_mm_cvtsi128_si32(packed)));
            Store4(out + 3, static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(packed, 4))));
            Store4(out + 6, static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(packed, 8))));
            Store4(out + 9, static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(packed, 12))));
        }
    }
#endif
    const uint8_t* fadeA = fade.fadeA;
    const uint8_t* fadeB = fade.fadeB;
    for (; i < n; ++i, out += 3) {
        const uint8_t* a = left();
        const uint8_t* b = right();
        out[0] = static_cast<uint8_t>(fadeA[a[0]] + fadeB[b[0]]);
        out[1] = static_cast<uint8_t>(fadeA[a[1]] + fadeB[b[1]]);
        out[2] = static_cast<uint8_t>(fadeA[a[2]] + fadeB[b[2]]);
    }
}

void CopyPortable(const SpanSource& s, int n, uint8_t* out) {
    Walk walk(s);
    for (int i = 0; i < n; ++i, out += 3) {
        const uint8_t* a = s.base + walk.Next(s.rowBytes);
        if (i + 1 < n) {
            Store4(out, Load4(a));
            continue;
        }
        out[0] = a[0];
        out[1] = a[1];
        out[2] = a[2];
    }
}

#if defined(TARVIK_WIDE_SPANS)
inline int32_t Low(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

// Asks for the cache lines the span reads on the next row, its source rows being one further
// down where the warp is gentle. The spans of a picture row come from many triangles, far more
// streams than the processor follows by itself. A prefetch never faults, so the lines may lie
// past the picture.
inline void PrefetchNextRow(const SpanSource& s, int n) {
    const int64_t row = s.rowBytes;
    const int64_t a = (s.v >> 16) * row + 3 * (s.u >> 16);
    const int64_t b = ((s.v + (n - 1) * s.dv) >> 16) * row + 3 * ((s.u + (n - 1) * s.du) >> 16);
    const uintptr_t next = reinterpret_cast<uintptr_t>(s.base) + row;
    const uintptr_t last = next + static_cast<uintptr_t>(std::max(a, b) + 3);
    for (uintptr_t p = next + static_cast<uintptr_t>(std::min(a, b)); p <= last + 63; p += 64)
        _mm_prefetch(reinterpret_cast<const char*>(p), _MM_HINT_T0);
}

struct EightLanes {
    __m256i u, v, du, dv, row;
};

// The lanes of pixels k .. k + 7 of the span. Lane arithmetic wraps at 32 bits, which keeps
// every position exact: each lies in [0, 2^31).
TARVIK_AVX2 inline EightLanes StartLanes(const SpanSource& s, int k) {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    EightLanes e;
    e.u = _mm256_add_epi32(_mm256_set1_epi32(Low(s.u + k * s.du)),
                           _mm256_mullo_epi32(_mm256_set1_epi32(Low(s.du)), lane));
    e.v = _mm256_add_epi32(_mm256_set1_epi32(Low(s.v + k * s.dv)),
                           _mm256_mullo_epi32(_mm256_set1_epi32(Low(s.dv)), lane));
    e.du = _mm256_set1_epi32(Low(8 * s.du));
    e.dv = _mm256_set1_epi32(Low(8 * s.dv));
    e.row = _mm256_set1_epi32(static_cast<int32_t>(s.rowBytes));
    return e;
}

// The byte offsets of the next eight pixels, 3 u + row v.
TARVIK_AVX2 inline __m256i NextOffsets(EightLanes& e) {
    const __m256i x = _mm256_srli_epi32(e.u, 16), y = _mm256_srli_epi32(e.v, 16);
    e.u = _mm256_add_epi32(e.u, e.du);
    e.v = _mm256_add_epi32(e.v, e.dv);
    return _mm256_add_epi32(_mm256_mullo_epi32(y, e.row),
                            _mm256_add_epi32(x, _mm256_add_epi32(x, x)));
}

// Four bytes of each of eight pixels: its own three and the readable one after it. The offsets
// leave the vector register by register, not through memory, where a wide store would stall the
// narrow loads after it.
TARVIK_AVX2 inline __m256i LoadEight(const uint8_t* base, __m256i offsets) {
    const __m128i low = _mm256_castsi256_si128(offsets);
    const __m128i high = _mm256_extracti128_si256(offsets, 1);
    const uint64_t o01 = static_cast<uint64_t>(_mm_cvtsi128_si64(low));
    const uint64_t o23 = static_cast<uint64_t>(_mm_extract_epi64(low, 1));
    const uint64_t o45 = static_cast<uint64_t>(_mm_cvtsi128_si64(high));
    const uint64_t o67 = static_cast<uint64_t>(_mm_extract_epi64(high, 1));
    auto at = [base](uint64_t pair, int half) {
        return static_cast<int>(Load4(base + static_cast<uint32_t>(pair >> (32 * half))));
    };
    const __m128i a = _mm_setr_epi32(at(o01, 0), at(o01, 1), at(o23, 0), at(o23, 1));
    const __m128i b = _mm_setr_epi32(at(o45, 0), at(o45, 1), at(o67, 0), at(o67, 1));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(a), b, 1);
}

TARVIK_AVX2 inline __m256i ScaleLanes(__m256i bytes, __m256i weight, __m256i magic) {
    return _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_mullo_epi16(bytes, weight), magic), 3);
}

// The next eight pixels of both pictures dissolved, their 24 bytes at the front of each half
// (four pixels a half).
TARVIK_AVX2 inline __m256i DissolveGroup(const uint8_t* lBase, const uint8_t* rBase,
                                         EightLanes& left, EightLanes& right, __m256i wa,
                                         __m256i wb) {
    const __m256i magic = _mm256_set1_epi16(5243), zero = _mm256_setzero_si256();
    const __m256i squeeze =
        _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5, 6,
                         8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m256i a = LoadEight(lBase, NextOffsets(left));
    const __m256i b = LoadEight(rBase, NextOffsets(right));
    const __m256i lo = _mm256_add_epi16(ScaleLanes(_mm256_unpacklo_epi8(a, zero), wa, magic),
                                        ScaleLanes(_mm256_unpacklo_epi8(b, zero), wb, magic));
    const __m256i hi = _mm256_add_epi16(ScaleLanes(_mm256_unpackhi_epi8(a, zero), wa, magic),
                                        ScaleLanes(_mm256_unpackhi_epi8(b, zero), wb, magic));
    return _mm256_shuffle_epi8(_mm256_packus_epi16(lo, hi), squeeze);
}

// A group's 24 bytes, exactly: nothing past them is touched.
TARVIK_AVX2 inline void StoreGroup(uint8_t* out, __m256i pixels) {
    const __m256i packed =
        _mm256_permutevar8x32_epi32(pixels, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(packed));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), _mm256_extracti128_si256(packed, 1));
}

// Spans of at least eight pixels, eight at a time: the positions of both pictures stepped in
// 32-bit lanes and dissolved as the four-pixel loop does. A span's last group ends on its last
// pixel and may overlap the group before, whose pixels it makes again the same.
TARVIK_AVX2 void DissolveEight(const SpanSource& l, const SpanSource& r, int n, FadePercent w,
                               uint8_t* out) {
    EightLanes left = StartLanes(l, 0), right = StartLanes(r, 0);
    const __m256i wa = _mm256_set1_epi16(w.a), wb = _mm256_set1_epi16(w.b);
    PrefetchNextRow(l, n);
    PrefetchNextRow(r, n);
    int i = 0;
    for (; i + 8 <= n; i += 8)
        StoreGroup(out + 3 * i, DissolveGroup(l.base, r.base, left, right, wa, wb));
    if (i == n) return;
    left = StartLanes(l, n - 8);
    right = StartLanes(r, n - 8);
    StoreGroup(out + 3 * (n - 8), DissolveGroup(l.base, r.base, left, right, wa, wb));
}

void DissolveAvx2(const SpanSource& l, const SpanSource& r, int n, const SpanFade& fade,
                  uint8_t* out) {
    if (n >= 8 && WeightsInLanes(fade.weights))
        DissolveEight(l, r, n, fade.weights, out);
    else
        DissolvePortable(l, r, n, fade, out);
}

TARVIK_AVX512 inline __m512i Offsets16(__m512i u, __m512i v, __m512i row) {
    const __m512i x = _mm512_srli_epi32(u, 16);
    return _mm512_add_epi32(_mm512_mullo_epi32(_mm512_srli_epi32(v, 16), row),
                            _mm512_add_epi32(x, _mm512_add_epi32(x, x)));
}

// Bytes through a 256-byte table held in four registers.
TARVIK_AVX512 inline __m512i Lookup(__m512i bytes, const __m512i table[4]) {
    const __m512i low = _mm512_permutex2var_epi8(table[0], bytes, table[1]);
    const __m512i high = _mm512_permutex2var_epi8(table[2], bytes, table[3]);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(bytes), low, high);
}

// Each pixel's three bytes out of its four-byte lane, 48 bytes from 64.
alignas(64) constexpr uint8_t kSqueeze16[64] = {
    0,  1,  2,  4,  5,  6,  8,  9,  10, 12, 13, 14, 16, 17, 18, 20, 21, 22, 24, 25, 26, 28,
    29, 30, 32, 33, 34, 36, 37, 38, 40, 41, 42, 44, 45, 46, 48, 49, 50, 52, 53, 54, 56, 57,
    58, 60, 61, 62, 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0};

// A group of up to sixteen pixels: the lanes `pixels` gathered and stored, 3 bytes each.
TARVIK_AVX512 inline __mmask16 GroupLanes(int pixels) {
    return pixels >= 16 ? static_cast<__mmask16>(0xFFFF)
                        : static_cast<__mmask16>((1u << pixels) - 1);
}
TARVIK_AVX512 inline __mmask64 GroupBytes(int pixels) {
    return pixels >= 16 ? static_cast<__mmask64>((uint64_t{1} << 48) - 1)
                        : static_cast<__mmask64>((uint64_t{1} << (3 * pixels)) - 1);
}

// One side of a triangle's spans, sixteen pixels at a time: each group's four bytes a pixel in
// 32-bit lanes. Where a group lies on at most two rows and 21 columns of its picture, which a
// gentle warp's groups do, both rows are read from the group's leftmost pixel on and its bytes
// picked from them, which costs far less than gathering them one by one.
struct Side16 {
    const uint8_t* base;
    const uint8_t* end;
    int64_t rowBytes, du, dv;
    __m512i uLanes, vLanes, du16, dv16, row;
    // The group in hand: its lanes' positions, and its first pixel's in full.
    __m512i u, v;
    int64_t u0, v0;

    TARVIK_AVX512 explicit Side16(const SpanSource& s)
        : base(s.base), end(s.end), rowBytes(s.rowBytes), du(s.du), dv(s.dv) {
        const __m512i lane =
            _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        uLanes = _mm512_mullo_epi32(_mm512_set1_epi32(Low(du)), lane);
        vLanes = _mm512_mullo_epi32(_mm512_set1_epi32(Low(dv)), lane);
        du16 = _mm512_set1_epi32(Low(16 * du));
        dv16 = _mm512_set1_epi32(Low(16 * dv));
        row = _mm512_set1_epi32(static_cast<int32_t>(rowBytes));
    }
    // Whether every group of such spans lies on two rows and 21 columns: they are 16 pixels
    // long, so steps below 1/15 row and 20/15 columns keep them there.
    static bool OnTwoRows(const SpanSource& s) {
        return s.end != nullptr && 15 * (s.dv < 0 ? -s.dv : s.dv) < 65536 &&
               15 * (s.du < 0 ? -s.du : s.du) < 20 * 65536;
    }
    TARVIK_AVX512 void Start(int64_t startU, int64_t startV) {
        u = _mm512_add_epi32(_mm512_set1_epi32(Low(startU)), uLanes);
        v = _mm512_add_epi32(_mm512_set1_epi32(Low(startV)), vLanes);
        u0 = startU;
        v0 = startV;
    }
    TARVIK_AVX512 void Next() {
        u = _mm512_add_epi32(u, du16);
        v = _mm512_add_epi32(v, dv16);
        u0 += 16 * du;
        v0 += 16 * dv;
    }
    TARVIK_AVX512 __m512i Gather(int left) const {
        return _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), GroupLanes(left),
                                           Offsets16(u, v, row), base, 1);
    }
    // The group of `left` pixels (its first min(left, 16)) from the two rows it lies on.
    TARVIK_AVX512 __m512i FromRows(int left) const {
        const int64_t last = left >= 16 ? 15 : left - 1;
        const int64_t u1 = u0 + last * du, v1 = v0 + last * dv;
        const int64_t x0 = std::min(u0, u1) >> 16, y0 = std::min(v0, v1) >> 16;
        const uint8_t* first = base + y0 * rowBytes + 3 * x0;
        // Byte 3 (x - x0) + 64 (y - y0) + b of the two rows is byte b of pixel (x, y).
        const __m512i x = _mm512_srli_epi32(u, 16), y = _mm512_srli_epi32(v, 16);
        const __m512i at = _mm512_sub_epi32(
            _mm512_add_epi32(_mm512_add_epi32(x, _mm512_add_epi32(x, x)), _mm512_slli_epi32(y, 6)),
            _mm512_set1_epi32(static_cast<int32_t>(3 * x0 + 64 * y0)));
        const __m512i spread = _mm512_set4_epi32(0x0C0C0C0C, 0x08080808, 0x04040404, 0x00000000);
        const __m512i index =
            _mm512_add_epi8(_mm512_shuffle_epi8(at, spread), _mm512_set1_epi32(0x03020100));
        if (first + rowBytes + 64 <= end)
            return _mm512_permutex2var_epi8(_mm512_loadu_si512(first), index,
                                            _mm512_loadu_si512(first + rowBytes));
        // Near the picture's end only the group's own bytes are read.
        const int64_t x1 = std::max(u0, u1) >> 16, y1 = std::max(v0, v1) >> 16;
        const int bytes = static_cast<int>(3 * (x1 - x0) + 4);
        const __mmask64 mask = bytes >= 64 ? ~__mmask64{0} : (__mmask64{1} << bytes) - 1;
        return _mm512_permutex2var_epi8(
            _mm512_maskz_loadu_epi8(mask, first), index,
            _mm512_maskz_loadu_epi8(y1 > y0 ? mask : 0, first + rowBytes));
    }
    template <bool kRows>
    TARVIK_AVX512 __m512i Load(int left) const {
        return kRows ? FromRows(left) : Gather(left);
    }
};

// Sixteen pixels at a time, dissolved through the fade tables themselves; the last group of a
// row is cut to its span by masks, so that any span ends on its last byte. What all the rows
// share stays in registers from row to row.
template <bool kLeftRows, bool kRightRows>
TARVIK_AVX512 void DissolveRowsAvx512(const SpanSource& l, const SpanSource& r, const SpanRow* rows,
                                      int count, const SpanFade& fade) {
    Side16 a(l), b(r);
    __m512i fadeA[4], fadeB[4];
    for (int k = 0; k < 4; ++k) {
        fadeA[k] = _mm512_loadu_si512(fade.fadeA + 64 * k);
        fadeB[k] = _mm512_loadu_si512(fade.fadeB + 64 * k);
    }
    const __m512i squeeze = _mm512_load_si512(kSqueeze16);
    for (const SpanRow* row = rows; row != rows + count; ++row) {
        a.Start(row->lu, row->lv);
        b.Start(row->ru, row->rv);
        uint8_t* out = row->out;
        for (int left = row->n; left > 0; left -= 16, out += 48) {
            const __m512i sum = _mm512_add_epi8(Lookup(a.Load<kLeftRows>(left), fadeA),
                                                Lookup(b.Load<kRightRows>(left), fadeB));
            _mm512_mask_storeu_epi8(out, GroupBytes(left), _mm512_permutexvar_epi8(squeeze, sum));
            a.Next();
            b.Next();
        }
    }
}

template <bool kRows>
TARVIK_AVX512 void CopyRowsAvx512(const SpanSource& s, const SpanRow* rows, int count) {
    Side16 side(s);
    const __m512i squeeze = _mm512_load_si512(kSqueeze16);
    for (const SpanRow* row = rows; row != rows + count; ++row) {
        side.Start(row->lu, row->lv);
        uint8_t* out = row->out;
        for (int left = row->n; left > 0; left -= 16, out += 48) {
            _mm512_mask_storeu_epi8(out, GroupBytes(left),
                                    _mm512_permutexvar_epi8(squeeze, side.Load<kRows>(left)));
            side.Next();
        }
    }
}

void DissolveRowsWide(const SpanSource& l, const SpanSource& r, const SpanRow* rows, int count,
                      const SpanFade& fade) {
    const bool left = Side16::OnTwoRows(l), right = Side16::OnTwoRows(r);
    if (left && right)
        DissolveRowsAvx512<true, true>(l, r, rows, count, fade);
    else if (left)
        DissolveRowsAvx512<true, false>(l, r, rows, count, fade);
    else if (right)
        DissolveRowsAvx512<false, true>(l, r, rows, count, fade);
    else
        DissolveRowsAvx512<false, false>(l, r, rows, count, fade);
}

void CopyRowsWide(const SpanSource& s, const SpanRow* rows, int count) {
    if (Side16::OnTwoRows(s))
        CopyRowsAvx512<true>(s, rows, count);
    else
        CopyRowsAvx512<false>(s, rows, count);
}
#endif

std::atomic<SpanKernel> spanLimit{SpanKernel::kAvx512};

}  // namespace

SpanKernel BestSpanKernel() {
#if defined(TARVIK_WIDE_SPANS)
    static const SpanKernel best = [] {
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
            __builtin_cpu_supports("avx512vbmi"))
            return SpanKernel::kAvx512;
        if (__builtin_cpu_supports("avx2")) return SpanKernel::kAvx2;
        return SpanKernel::kPortable;
    }();
    return best;
#else
    return SpanKernel::kPortable;
#endif
}

SpanKernel ActiveSpanKernel() {
    return std::min(BestSpanKernel(), spanLimit.load(std::memory_order_relaxed));
}

void LimitSpanKernel(SpanKernel limit) {
    spanLimit.store(limit, std::memory_order_relaxed);
}

bool SpanOffsetsFit(const SpanSource& s, int n) {
    const int64_t u = std::max(s.u, s.u + (n - 1) * s.du) >> 16;
    const int64_t v = std::max(s.v, s.v + (n - 1) * s.dv) >> 16;
    return s.rowBytes * v + 3 * u < (int64_t{1} << 31) - 4;
}

void DissolveRows(const SpanSource& left, const SpanSource& right, const SpanRow* rows, int count,
                  const SpanFade& fade) {
#if defined(TARVIK_WIDE_SPANS)
    if (ActiveSpanKernel() == SpanKernel::kAvx512) {
        DissolveRowsWide(left, right, rows, count, fade);
        return;
    }
    const bool avx2 = ActiveSpanKernel() == SpanKernel::kAvx2;
#endif
    SpanSource l = left, r = right;
    for (const SpanRow* row = rows; row != rows + count; ++row) {
        l.u = row->lu, l.v = row->lv, r.u = row->ru, r.v = row->rv;
#if defined(TARVIK_WIDE_SPANS)
        if (avx2) {
            DissolveAvx2(l, r, row->n, fade, row->out);
            continue;
        }
#endif
        DissolvePortable(l, r, row->n, fade, row->out);
    }
}

void CopyRows(const SpanSource& source, const SpanRow* rows, int count) {
#if defined(TARVIK_WIDE_SPANS)
    if (ActiveSpanKernel() == SpanKernel::kAvx512) {
        CopyRowsWide(source, rows, count);
        return;
    }
#endif
    SpanSource s = source;
    for (const SpanRow* row = rows; row != rows + count; ++row) {
        s.u = row->lu, s.v = row->lv;
        CopyPortable(s, row->n, row->out);
    }
}

void DissolveSpan(const SpanSource& left, const SpanSource& right, int n, const SpanFade& fade,
                  uint8_t* out) {
    const SpanRow row{out, n, left.u, left.v, right.u, right.v};
    DissolveRows(left, right, &row, 1, fade);
}

void CopySpan(const SpanSource& source, int n, uint8_t* out) {
    const SpanRow row{out, n, source.u, source.v, 0, 0};
    CopyRows(source, &row, 1);
}

void DissolveAnySpan(const SpanSource& left, const SpanSource& right, int n, const SpanFade& fade,
                     uint8_t* out) {
    if (SpanOffsetsFit(left, n) && SpanOffsetsFit(right, n))
        DissolveSpan(left, right, n, fade, out);
    else
        DissolvePortable(left, right, n, fade, out);
}

void CopyAnySpan(const SpanSource& source, int n, uint8_t* out) {
    if (SpanOffsetsFit(source, n))
        CopySpan(source, n, out);
    else
        CopyPortable(source, n, out);
}
