#include "morph/frame_render.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "base/settings.h"
#include "image/image_store.h"
#include "image/tga_writer.h"
#include "morph/frame_compose.h"

FrameJob CurrentFrameJob() {
    FrameJob job;
    job.width = settings.workWidth;
    job.height = settings.workHeight;
    job.warpOnly = settings.warpMode != 0;
    job.runLength = settings.rleCompress != 0;
    job.resample = settings.resample != 0;
    CopyMesh(job.mesh1, meshSet.mesh1);
    CopyMesh(job.mesh2, meshSet.mesh2);
    return job;
}

FrameRenderer::FrameRenderer(const StorePages& pages, const FrameJob& job)
    : pages_(pages),
      job_(job),
      width_(job.width),
      height_(job.height),
      rowBytes_(3 * static_cast<size_t>(job.width)),
      warpOnly_(job.warpOnly),
      runLength_(job.runLength),
      resample_(job.resample),
      sampling_{job.width, job.height, job.resample} {
    const Mesh& mesh1 = job_.mesh1;
    passCells_ = static_cast<uint32_t>((mesh1.rows - 1) * (mesh1.cols - 1));
    const size_t pictureBytes = rowBytes_ * static_cast<size_t>(height_);
    imageBytes_ = kTgaHeaderBytes + pictureBytes + kTgaFooterBytes + 1;
    image_.Reserve(imageBytes_);
    left_.Reserve(3 * kMaxSpanPixels + 1);
    if (!warpOnly_) right_.Reserve(3 * kMaxSpanPixels + 1);
    cellPixels_.resize(passCells_);
    maps_.resize(2 * static_cast<size_t>(mesh1.cols - 1));
}

namespace {

inline uint32_t Load4(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void Store4(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}

// A span's source positions as one 64-bit word, v in the high half and u in the low, both in
// 16.16 and inside the picture (so below 2^31) at every pixel of the span: one add steps both.
// A negative u step borrows from the high half through the carry of every add, which its step
// makes up for. Fewer registers than four sums keep the loop out of the stack.
struct Walk {
    uint64_t at, step;
    explicit Walk(const NearestSpan& s)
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

// The span from pixel k on.
NearestSpan From(NearestSpan s, int k) {
    s.u += k * s.du;
    s.v += k * s.dv;
    return s;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define TARVIK_AVX2_SPANS 1
#define TARVIK_AVX2 __attribute__((target("avx2")))

// Whether every pixel's byte offset 3 u + row v in the span's window fits a 32-bit lane: the
// positions lie inside the picture, so the larger end bounds them all.
bool OffsetsFit(const NearestSpan& s, int n) {
    const int64_t u = std::max(s.u, s.u + (n - 1) * s.du) >> 16;
    const int64_t v = std::max(s.v, s.v + (n - 1) * s.dv) >> 16;
    return s.window.rowBytes * v + 3 * u < (int64_t{1} << 31) - 4;
}

struct EightLanes {
    __m256i u, v, du, dv, row;
};

// The lanes of pixels k .. k + 7 of the span. Lane arithmetic wraps at 32 bits, which keeps
// every position exact: each lies in [0, 2^31).
TARVIK_AVX2 inline EightLanes StartLanes(const NearestSpan& s, int k) {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    auto low = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); };
    EightLanes e;
    e.u = _mm256_add_epi32(_mm256_set1_epi32(low(s.u + k * s.du)),
                           _mm256_mullo_epi32(_mm256_set1_epi32(low(s.du)), lane));
    e.v = _mm256_add_epi32(_mm256_set1_epi32(low(s.v + k * s.dv)),
                           _mm256_mullo_epi32(_mm256_set1_epi32(low(s.dv)), lane));
    e.du = _mm256_set1_epi32(low(8 * s.du));
    e.dv = _mm256_set1_epi32(low(8 * s.dv));
    e.row = _mm256_set1_epi32(static_cast<int32_t>(s.window.rowBytes));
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

// Asks for the cache lines the span's triangle reads on the next row, its source rows being one
// further down where the warp is gentle. The spans of a picture row come from many triangles, far
// more streams than the processor follows by itself. A prefetch never faults, so the lines may
// lie past the picture.
TARVIK_AVX2 inline void PrefetchNextRow(const NearestSpan& s, int n) {
    const int64_t row = s.window.rowBytes;
    const int64_t a = (s.v >> 16) * row + 3 * (s.u >> 16);
    const int64_t b = ((s.v + (n - 1) * s.dv) >> 16) * row + 3 * ((s.u + (n - 1) * s.du) >> 16);
    const uintptr_t next = reinterpret_cast<uintptr_t>(s.window.At(0, 0)) + row;
    const uintptr_t last = next + static_cast<uintptr_t>(std::max(a, b) + 3);
    for (uintptr_t p = next + static_cast<uintptr_t>(std::min(a, b)); p <= last + 63; p += 64)
        _mm_prefetch(reinterpret_cast<const char*>(p), _MM_HINT_T0);
}

// Spans of at least eight pixels, eight at a time where the processor has AVX2: the positions of
// both pictures stepped in 32-bit lanes (below 2^31 at every pixel of the span, so exact) and
// dissolved as the four-pixel loop does. A span's last group ends on its last pixel and may
// overlap the group before, whose pixels it makes again the same.
TARVIK_AVX2 void DissolveEight(const NearestSpan& l, const NearestSpan& r, int n, FadePercent w,
                               uint8_t* out) {
    EightLanes left = StartLanes(l, 0), right = StartLanes(r, 0);
    const uint8_t* lBase = l.window.At(0, 0);
    const uint8_t* rBase = r.window.At(0, 0);
    const __m256i wa = _mm256_set1_epi16(w.a), wb = _mm256_set1_epi16(w.b);
    PrefetchNextRow(l, n);
    PrefetchNextRow(r, n);
    int i = 0;
    for (; i + 8 <= n; i += 8)
        StoreGroup(out + 3 * i, DissolveGroup(lBase, rBase, left, right, wa, wb));
    if (i == n) return;
    left = StartLanes(l, n - 8);
    right = StartLanes(r, n - 8);
    StoreGroup(out + 3 * (n - 8), DissolveGroup(lBase, rBase, left, right, wa, wb));
}
#endif

// Nearest pixels of both pictures dissolved straight into the frame, without span buffers:
// byte for byte what sampling both spans and ComposeRow give. Every source pixel has a readable
// byte after it. Pixels are stored as 32-bit words in ascending order, each spare byte landing on
// the next pixel of the span before that is written, so the last pixel goes byte by byte.
void DissolveNearest(const NearestSpan& l, const NearestSpan& r, int n, FadePercent w,
                     const uint8_t* fadeA, const uint8_t* fadeB, uint8_t* out) {
    const uint8_t* lBase = l.window.At(0, 0);
    const uint8_t* rBase = r.window.At(0, 0);
    const int64_t lRow = l.window.rowBytes, rRow = r.window.rowBytes;
    int i = 0;
#if defined(TARVIK_AVX2_SPANS)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2 && n >= 8 && w.a >= 0 && w.a <= 100 && w.b >= 0 && w.b <= 100 && OffsetsFit(l, n) &&
        OffsetsFit(r, n)) {
        DissolveEight(l, r, n, w, out);
        return;
    }
#endif
    Walk lw(From(l, i)), rw(From(r, i));
    auto left = [&] { return lBase + lw.Next(lRow); };
    auto right = [&] { return rBase + rw.Next(rRow); };
#if defined(__SSE2__)
    // Four pixels at once in 16-bit lanes: (x a) div 100 is (x a 5243) >> 19 for x a <= 25500.
    if (w.a >= 0 && w.a <= 100 && w.b >= 0 && w.b <= 100) {
        const __m128i wa = _mm_set1_epi16(w.a), wb = _mm_set1_epi16(w.b);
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
    for (; i < n; ++i, out += 3) {
        const uint8_t* a = left();
        const uint8_t* b = right();
        out[0] = static_cast<uint8_t>(fadeA[a[0]] + fadeB[b[0]]);
        out[1] = static_cast<uint8_t>(fadeA[a[1]] + fadeB[b[1]]);
        out[2] = static_cast<uint8_t>(fadeA[a[2]] + fadeB[b[2]]);
    }
}

void CopyNearest(const NearestSpan& l, int n, uint8_t* out) {
    const uint8_t* base = l.window.At(0, 0);
    const int64_t row = l.window.rowBytes;
    Walk walk(l);
    for (int i = 0; i < n; ++i, out += 3) {
        const uint8_t* a = base + walk.Next(row);
        if (i + 1 < n) {
            Store4(out, Load4(a));
            continue;
        }
        out[0] = a[0];
        out[1] = a[1];
        out[2] = a[2];
    }
}

}  // namespace

void FrameRenderer::Fill(int xl, int xr, int y, const TriangleMaps& m) {
    const int n = xr - xl;
    uint8_t* out = Row(y) + 3 * static_cast<size_t>(xl);
    NearestSpan left, right;
    if (!resample_ && NearestSpanFromPages(pages_, xl, n, y, m.left, m.leftSteps, SlotLeft, left) &&
        (warpOnly_ ||
         NearestSpanFromPages(pages_, xl, n, y, m.right, m.rightSteps, SlotRight, right))) {
        if (warpOnly_)
            CopyNearest(left, n, out);
        else
            DissolveNearest(left, right, n, weights_, fadeA_, fadeB_, out);
        return;
    }
    SampleSpanFromPages(pages_, sampling_, xl, n, y, m.left, SlotLeft, left_.data());
    if (warpOnly_) {
        std::memcpy(out, left_.data(), 3 * static_cast<size_t>(n));
        return;
    }
    SampleSpanFromPages(pages_, sampling_, xl, n, y, m.right, SlotRight, right_.data());
    ComposeRow(out, left_.data(), right_.data(), 3 * n, weights_.a, weights_.b);
}

bool FrameRenderer::Render(const Mesh& frameMesh, FadePercent weights, const CellDone& done) {
    const Mesh &mesh1 = job_.mesh1, &mesh2 = job_.mesh2;
    const int rows = mesh1.rows, cols = mesh1.cols;
    if (!cleared_) {
        std::memset(image_.data(), 0, imageBytes_);
        cleared_ = true;
    }
    weights_ = weights;
    // ComposeRow's 16-bit products and quotients, one table per weight.
    for (int v = 0; v < 256; ++v) {
        fadeA_[v] = static_cast<uint8_t>(static_cast<uint16_t>(v * weights.a) / 100);
        fadeB_[v] = static_cast<uint8_t>(static_cast<uint16_t>(v * weights.b) / 100);
    }
    pixels_ = 0;
    uint32_t cell = 0;
    const int triangles = 2 * (cols - 1);
    // A row of cells at a time, filled row by row of the picture, so that both sources are read
    // along their rows: each row takes the spans of the triangles in cell order. Spans of
    // different rows never share a pixel, so every pixel ends as it would cell by cell.
    for (int i = 0; i < rows - 1; ++i) {
        int top = 0, bottom = -1;
        for (int k = 0; k < triangles; ++k) {
            const int j = k / 2, half = k % 2;
            const WarpTriangle t = CellTriangle(frameMesh, cols, i, j, half);
            TriangleMaps& m = maps_[static_cast<size_t>(k)];
            m.rows = TriangleRows(t);
            m.pixels = 0;
            m.left = CellMap(t, mesh1, cols, i, j, half);
            m.leftSteps = StepsOf(m.left);
            if (!warpOnly_) {
                m.right = CellMap(t, mesh2, cols, i, j, half);
                m.rightSteps = StepsOf(m.right);
            }
            if (m.rows.top > m.rows.bottom) continue;
            if (bottom < top) top = m.rows.top, bottom = m.rows.bottom;
            top = m.rows.top < top ? m.rows.top : top;
            bottom = m.rows.bottom > bottom ? m.rows.bottom : bottom;
        }
        for (int y = top; y <= bottom; ++y) {
            const bool inside = y >= 0 && y < height_;
            for (int k = 0; k < triangles; ++k) {
                TriangleMaps& m = maps_[static_cast<size_t>(k)];
                if (y < m.rows.top || y > m.rows.bottom) continue;
                int16_t xl16, xr16;
                m.rows.Row(y, xl16, xr16);
                // Every span counts as the two-pass warp counts it, inside the picture or not.
                m.pixels += static_cast<uint32_t>(xr16 - xl16);
                if (!inside) continue;
                const int xl = xl16 < 0 ? 0 : xl16;
                const int xr = xr16 > width_ ? width_ : xr16;
                if (xl < xr) Fill(xl, xr, y, m);
            }
        }
        for (int j = 0; j < cols - 1; ++j) {
            pixels_ += maps_[static_cast<size_t>(2 * j)].pixels +
                       maps_[static_cast<size_t>(2 * j + 1)].pixels;
            cellPixels_[cell + static_cast<uint32_t>(j)] = pixels_;
        }
        for (int j = 0; j < cols - 1; ++j, ++cell)
            if (done && !done(cell)) return false;
    }
    return true;
}

uint32_t FrameRenderer::PixelsAfterCell(uint32_t c) const {
    if (c < passCells_) return cellPixels_[c];
    return cellPixels_[passCells_ - 1] + cellPixels_[c - passCells_];
}

void FrameRenderer::Pack(const std::function<void(int o)>& rowDone) {
    const size_t pictureBytes = rowBytes_ * static_cast<size_t>(height_);
    pieces_.clear();
    if (!runLength_) {
        // The picture already lies in file order between the header and the footer.
        FillTgaHeader(image_.data(), width_, height_, runLength_);
        FillTgaFooter(image_.data() + kTgaHeaderBytes + pictureBytes);
        pieces_.push_back({image_.data(), kTgaHeaderBytes + pictureBytes + kTgaFooterBytes});
    } else {
        // Each row's packets, bottom row first, as the file takes them.
        const size_t limit = TgaRowLimit(width_);
        if (packets_.data() == nullptr) packets_.Reserve(static_cast<size_t>(height_) * limit);
        FillTgaHeader(header_, width_, height_, runLength_);
        FillTgaFooter(footer_);
        pieces_.push_back({header_, kTgaHeaderBytes});
        for (int o = 0; o < height_; ++o) {
            uint8_t* packets = packets_.data() + static_cast<size_t>(o) * limit;
            const size_t n =
                EncodeTgaRow(Picture() + rowBytes_ * static_cast<size_t>(o), width_, packets);
            pieces_.push_back({packets, n});
        }
        pieces_.push_back({footer_, kTgaFooterBytes});
    }
    if (rowDone)
        for (int o = 0; o < height_; ++o) rowDone(o);
}

bool FrameRenderer::Stage(const std::string& path, const std::function<void(int o)>& rowDone,
                          std::string& temp, std::string& error) const {
    return StagePictureTga(path, Picture(), width_, height_, runLength_, rowDone, temp, error);
}
