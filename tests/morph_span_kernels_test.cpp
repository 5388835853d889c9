/*
 * Checks the inner loops that copy and dissolve spans of pixels, in each kind that this processor
 * can run, against sums made one pixel at a time. Span places a run of positions inside a noise
 * picture, Fade builds the weight tables, and the loops write into buffers filled with a guard
 * value. The first test covers single spans by length, direction, place and weight; the second
 * checks that many rows handed over together give the same bytes as one by one. The limit on the
 * kind is global, so each test raises it again at its end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "morph/span_kernels.h"

namespace {

// A picture of noise with exactly the one readable byte after its last pixel that spans may
// read, so that a memory checker sees any read past it.
struct Picture {
    int width, height;
    std::vector<uint8_t> bytes;
    Picture(int w, int h, uint32_t seed)
        : width(w), height(h), bytes(3 * static_cast<size_t>(w) * h + 1) {
        // A fixed seed gives the same noise on each run. The top byte is used because the low bits
        // of such a generator repeat after short periods. The loop also fills the extra byte at
        // the end.
        for (auto& b : bytes) {
            seed = seed * 1664525u + 1013904223u;
            b = static_cast<uint8_t>(seed >> 24);
        }
    }
    // Positions are fixed point with 16 fraction bits, so the shift drops the fraction: u = 3 *
    // 65536 + 4321 is column 3, byte 9 of its row.
    const uint8_t* At(int64_t u, int64_t v) const {
        return bytes.data() + (v >> 16) * 3 * width + 3 * (u >> 16);
    }
};

// A span of n pixels whose positions step by (du, dv) pixels and end inside the picture, its
// extreme pixel on the picture's last row or column where `toEdge` asks; the loops may read the
// picture's rows around it where `rows` tells them its end.
SpanSource Span(const Picture& p, int n, double du, double dv, bool toEdge, bool rows) {
    SpanSource s;
    s.base = p.bytes.data();
    if (rows) s.end = p.bytes.data() + p.bytes.size();
    s.rowBytes = 3 * static_cast<int64_t>(p.width);
    // The step is cut toward zero, 0.73 becoming 47841, so a span can fall slightly short of its
    // nominal end but not go past it.
    s.du = static_cast<int64_t>(du * 65536);
    s.dv = static_cast<int64_t>(dv * 65536);
    // n pixels take n - 1 steps. Where the travel is negative, the start is moved up by its
    // length, so that the last pixel does not fall below 0.
    const int64_t spanU = (n - 1) * s.du, spanV = (n - 1) * s.dv;
    const int64_t lowU = spanU < 0 ? -spanU : 0, lowV = spanV < 0 ? -spanV : 0;
    // Just past the start of the last column and row, so that a span's last pixels there may
    // come from the row before as well.
    const int64_t highU = (int64_t{p.width - 1} << 16) + 1234 - (spanU > 0 ? spanU : 0);
    // Positive travel is taken off the start: 5 pixels with step 1 on 200 columns start at 195 and
    // end at 199. With a negative step it is the first pixel that lies on the edge.
    const int64_t highV = (int64_t{p.height - 1} << 16) + 777 - (spanV > 0 ? spanV : 0);
    s.u = toEdge ? highU : lowU + 3 * 65536 + 4321;
    s.v = toEdge ? highV : lowV + 2 * 65536 + 777;
    return s;
}

struct Fade {
    uint8_t a[256], b[256];
    SpanFade span;
    Fade(int16_t wa, int16_t wb) {
        for (int x = 0; x < 256; ++x) {
            // The product fits 16 bits, at most 255 * 120 = 30600 here, but the result may not fit
            // a byte: 306 is stored as 50. The loops have to wrap in the same way.
            a[x] = static_cast<uint8_t>(static_cast<uint16_t>(x * wa) / 100);
            b[x] = static_cast<uint8_t>(static_cast<uint16_t>(x * wb) / 100);
        }
        span = {{wa, wb}, a, b};
    }
};

std::vector<SpanKernel> KindsHere() {
    std::vector<SpanKernel> kinds{SpanKernel::kPortable};
    // A processor with AVX-512 tests all three kinds and one without AVX2 just the portable loop,
    // so what is covered depends on the machine.
    if (BestSpanKernel() >= SpanKernel::kAvx2) kinds.push_back(SpanKernel::kAvx2);
    if (BestSpanKernel() >= SpanKernel::kAvx512) kinds.push_back(SpanKernel::kAvx512);
    return kinds;
}

const char* Name(SpanKernel k) {
    return k == SpanKernel::kAvx512 ? "avx512" : k == SpanKernel::kAvx2 ? "avx2" : "portable";
}

constexpr uint8_t kGuard = 0xA5;
// 64 bytes are one 512-bit vector, so a full vector written directly before or after the span
// lands in the guard.
constexpr int kGuardBytes = 64;

}  // namespace

// Every kind of inner loop this processor runs gives, for spans of every length around its
// vector widths and of any direction, the bytes of the fade tables pixel by pixel, and touches
// nothing before or after the span's bytes.
TEST(SpanKernels, EveryKindDissolvesAndCopiesAsThePixelByPixelSums) {
    const Picture left(200, 80, 1), right(200, 80, 2);
    const int lengths[] = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 24, 31, 32, 33, 47, 64};
    const struct {
        double du, dv, rdu, rdv;
    } steps[] = {
        {1, 0, 1, 0},         {0.73, 0.21, 1.19, -0.08}, {-1.3, 0.5, 0.9, 0},
        {0, -0.9, 2, 0.05},   {-1.2, -0.06, 1.3, 0.06},  {1.33, 0.066, -0.5, -0.066},
        {1, 0.05, -1, -0.05},
    };
    // The pair 100 and 0 also switches on the copy check below. 1 and 1 leave only 0, 1 or 2 in
    // each table, and 120 takes bright bytes past 255.
    const int16_t weights[][2] = {{100, 0}, {0, 100}, {63, 37}, {50, 50}, {1, 1}, {120, 0}};
    for (SpanKernel kind : KindsHere()) {
        LimitSpanKernel(kind);
        for (int n : lengths)
            for (const auto& st : steps)
                for (int place = 0; place < 4; ++place)
                    for (const auto& w : weights) {
                        // `place` holds two flags: bit 0 puts the left span on the edge and bit 1
                        // tells the loops where the picture ends. The right span gets the opposite
                        // of bit 0, so one of the two lies on the edge in each case.
                        const bool toEdge = (place & 1) != 0, rows = (place & 2) != 0;
                        const Fade fade(w[0], w[1]);
                        const SpanSource l = Span(left, n, st.du, st.dv, toEdge, rows);
                        const SpanSource r = Span(right, n, st.rdu, st.rdv, !toEdge, rows);
                        for (const SpanSource* s : {&l, &r})
                            for (int64_t i : {0, n - 1}) {
                                // Positions change evenly, so if the first and last pixel are
                                // inside the picture, those between are too. A new step that is
                                // too steep stops here and not in a read outside.
                                const int64_t u = (s->u + i * s->du) >> 16;
                                const int64_t v = (s->v + i * s->dv) >> 16;
                                ASSERT_TRUE(u >= 0 && u < left.width && v >= 0 && v < left.height);
                            }
                        std::vector<uint8_t> want(3 * n), copy(3 * n);
                        for (int i = 0; i < n; ++i)
                            for (int c = 0; c < 3; ++c) {
                                const uint8_t a = left.At(l.u + i * l.du, l.v + i * l.dv)[c];
                                const uint8_t b = right.At(r.u + i * r.du, r.v + i * r.dv)[c];
                                want[3 * i + c] = static_cast<uint8_t>(fade.a[a] + fade.b[b]);
                                copy[3 * i + c] = a;
                            }
                        const std::string what =
                            std::string(Name(kind)) + ", " + std::to_string(n) + " pixels, steps " +
                            std::to_string(st.du) + " " + std::to_string(st.dv) + ", weights " +
                            std::to_string(w[0]) + " " + std::to_string(w[1]) +
                            (toEdge ? ", edge" : "") + (rows ? ", rows" : "");
                        std::vector<uint8_t> out(3 * n + 2 * kGuardBytes, kGuard);
                        // DissolveSpan is called directly, so both spans must first be shown to
                        // meet the offset limit.
                        ASSERT_TRUE(SpanOffsetsFit(l, n) && SpanOffsetsFit(r, n)) << what;
                        DissolveSpan(l, r, n, fade.span, out.data() + kGuardBytes);
                        EXPECT_TRUE(std::equal(want.begin(), want.end(), out.begin() + kGuardBytes))
                            << what;
                        std::vector<uint8_t> any(out.size(), kGuard);
                        DissolveAnySpan(l, r, n, fade.span, any.data() + kGuardBytes);
                        // Whole buffers are compared, guards included, so the guard checks on
                        // `out` below hold for this one as well.
                        EXPECT_TRUE(any == out) << what << " (any span)";
                        for (int g = 0; g < kGuardBytes; ++g) {
                            EXPECT_EQ(out[g], kGuard) << what << ": byte before";
                            EXPECT_EQ(out[kGuardBytes + 3 * n + g], kGuard) << what << ": after";
                        }
                        if (w[0] != 100) continue;  // the copy takes no weights
                        std::vector<uint8_t> copied(3 * n + 2 * kGuardBytes, kGuard);
                        CopySpan(l, n, copied.data() + kGuardBytes);
                        EXPECT_TRUE(
                            std::equal(copy.begin(), copy.end(), copied.begin() + kGuardBytes))
                            << what << " (copy)";
                        EXPECT_EQ(copied[kGuardBytes - 1], kGuard) << what << " (copy)";
                        EXPECT_EQ(copied[kGuardBytes + 3 * n], kGuard) << what << " (copy)";
                    }
    }
    LimitSpanKernel(SpanKernel::kAvx512);
}

// The spans of a triangle's rows given together, each with its own start and length, are
// the bytes of the same spans given one by one.
TEST(SpanKernels, RowsTogetherEqualTheirSpansOneByOne) {
    const Picture left(120, 80, 3), right(120, 80, 4);
    const Fade fade(58, 42);
    for (SpanKernel kind : KindsHere()) {
        LimitSpanKernel(kind);
        // Over 40 steps the small slope moves less than one row and the large one 12 rows, so
        // spans with few and with many changes of row are both tried.
        for (const double dv : {0.02, 0.3})
            for (bool rows : {false, true}) {
                // These one-pixel spans supply the picture and the steps; the starting points come
                // from each SpanRow.
                const SpanSource l = Span(left, 1, 0.9, dv, false, rows);
                const SpanSource r = Span(right, 1, -1.1, -dv, false, rows);
                std::vector<SpanRow> spans;
                std::vector<uint8_t> together(3 * 120 * 40, kGuard), alone(together);
                for (int k = 0; k < 40; ++k) {
                    // Lengths jump about between 1 and 41: 1, 14, 27, 40, 12 and so on, so
                    // neighbouring rows differ in length.
                    const int n = 1 + (k * 13) % 41;
                    const int64_t u = (30 + k % 7) << 16, v = (20 + k) << 16;
                    // Each row of output has 120 pixels and starts up to 4 in. The longest span
                    // then ends at pixel 45, so rows do not overlap and the guard between them
                    // shows stray writes.
                    spans.push_back({together.data() + 3 * 120 * k + 3 * (k % 5), n, u + 999 * k, v,
                                     u + (60 << 16), v + 123 * k});
                }
                for (const SpanRow& row : spans)
                    for (int i : {0, row.n - 1}) {
                        const int64_t lx = (row.lu + i * l.du) >> 16,
                                      ly = (row.lv + i * l.dv) >> 16;
                        const int64_t rx = (row.ru + i * r.du) >> 16,
                                      ry = (row.rv + i * r.dv) >> 16;
                        ASSERT_TRUE(lx >= 0 && lx < 120 && ly >= 0 && ly < 80 && rx >= 0 &&
                                    rx < 120 && ry >= 0 && ry < 80);
                    }
                DissolveRows(l, r, spans.data(), static_cast<int>(spans.size()), fade.span);
                for (const SpanRow& row : spans) {
                    // The copies keep picture and steps and take just the start of this row. The
                    // output offset is that of the row in `together`, so the two buffers line up
                    // byte for byte.
                    SpanSource a = l, b = r;
                    a.u = row.lu, a.v = row.lv, b.u = row.ru, b.v = row.rv;
                    DissolveSpan(a, b, row.n, fade.span,
                                 alone.data() + (row.out - together.data()));
                }
                EXPECT_TRUE(together == alone)
                    << Name(kind) << ", dv " << dv << (rows ? ", rows" : "");
                std::vector<uint8_t> copied(together.size(), kGuard), copiedAlone(copied);
                // The rows are pointed at the new buffer with their offsets kept. This has to wait
                // until the loop above is done, because that loop measures its offsets from
                // `together`.
                for (SpanRow& row : spans) row.out = copied.data() + (row.out - together.data());
                CopyRows(l, spans.data(), static_cast<int>(spans.size()));
                for (const SpanRow& row : spans) {
                    SpanSource a = l;
                    a.u = row.lu, a.v = row.lv;
                    CopySpan(a, row.n, copiedAlone.data() + (row.out - copied.data()));
                }
                EXPECT_TRUE(copied == copiedAlone) << Name(kind) << ", dv " << dv << " (copy)";
            }
    }
    LimitSpanKernel(SpanKernel::kAvx512);
}
