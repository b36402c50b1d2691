#include "engine/render/SpanCompositor.h"

// The vector kernels are built only where the compiler targets their CPU;
// the portable kernel (plain C++, below) is built everywhere.
#if defined(__x86_64__) || defined(__i386__)
#define MAKEOVER_SPAN_X86 1
#include <immintrin.h>
#else
#define MAKEOVER_SPAN_X86 0
#endif

#include <algorithm>
#include <atomic>
#include <bit>

namespace engine {

namespace {

// pixman's rounding of a times b over 255, per 8-bit channel.
inline std::uint32_t mulUn8(std::uint32_t a, std::uint32_t b) {
    const std::uint32_t t = a * b + 0x80;
    return (t + (t >> 8)) >> 8;
}

inline std::uint32_t channel(std::uint32_t p, int c) {
    return (p >> (8 * c)) & 0xff;
}

inline std::uint32_t mulChannels(std::uint32_t p, std::uint32_t m) {
    std::uint32_t out = 0;
    for (int c = 0; c < 4; ++c) out |= mulUn8(channel(p, c), channel(m, c)) << (8 * c);
    return out;
}

inline std::uint32_t mulAlpha(std::uint32_t p, std::uint32_t a) {
    std::uint32_t out = 0;
    for (int c = 0; c < 4; ++c) out |= mulUn8(channel(p, c), a) << (8 * c);
    return out;
}

inline std::uint32_t addSaturated(std::uint32_t a, std::uint32_t b) {
    std::uint32_t out = 0;
    for (int c = 0; c < 4; ++c) out |= std::min<std::uint32_t>(channel(a, c) + channel(b, c), 255) << (8 * c);
    return out;
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {  // b > 0
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Narrows [begin, end) to the integer x with low <= a x + b < high.
void narrow(std::int64_t a, std::int64_t b, std::int64_t low, std::int64_t high, std::int64_t& begin,
            std::int64_t& end) {
    if (a == 0) {
        if (b < low || b >= high) end = begin;
        return;
    }
    std::int64_t first, last;  // inclusive
    if (a > 0) {
        first = -floorDiv(b - low, a);      // ceil((low - b) / a)
        last = -floorDiv(b - high, a) - 1;  // ceil((high - b) / a) - 1
    } else {
        last = floorDiv(b - low, -a);        // floor((b - low) / -a)
        first = floorDiv(b - high, -a) + 1;  // floor((b - high) / -a) + 1
    }
    begin = std::max(begin, first);
    end = std::min(end, last + 1);
}

// Where pixel x of row y gives some texel a weight above 0: the footprint, within [begin, end).
struct RowSpan {
    int begin, end;
    std::int64_t sx, sy;  // sample point minus half a texel at x = 0
};

RowSpan footprint(const SpanDraw& d, int y, int begin, int end) {
    RowSpan r{};
    r.sx = static_cast<std::int64_t>(d.xy) * y + d.x0 - 0x8000;
    r.sy = static_cast<std::int64_t>(d.yy) * y + d.y0 - 0x8000;
    // The top-left tap's column and row may be -1 .. size - 1, but at -1 its
    // neighbour inside the picture needs a weight above 0.
    constexpr std::int64_t kFirst = -0x10000 + 0x200;
    const std::int64_t w = std::int64_t{d.width} << 16, h = std::int64_t{d.height} << 16;
    std::int64_t b = begin, e = end;
    narrow(d.xx, r.sx, kFirst, w, b, e);
    narrow(d.yx, r.sy, kFirst, h, b, e);
    r.begin = static_cast<int>(b);
    r.end = static_cast<int>(std::max(b, e));
    return r;
}

inline std::uint32_t texel(const SpanDraw& d, int x, int y) {
    if (x < 0 || y < 0 || x >= d.width || y >= d.height) return 0;
    return d.bits[static_cast<std::ptrdiff_t>(y) * d.stride + x];
}

inline void pixel(const SpanDraw& d, std::uint32_t* out, std::int32_t sx, std::int32_t sy) {
    const int x1 = sx >> 16, y1 = sy >> 16;
    const std::uint32_t wx = (sx >> 9) & 0x7f, wy = (sy >> 9) & 0x7f;
    std::uint32_t tl = texel(d, x1, y1), tr = texel(d, x1 + 1, y1);
    std::uint32_t bl = texel(d, x1, y1 + 1), br = texel(d, x1 + 1, y1 + 1);
    if (d.texelTint != 0xffffffffu) {
        tl = mulChannels(tl, d.texelTint);
        tr = mulChannels(tr, d.texelTint);
        bl = mulChannels(bl, d.texelTint);
        br = mulChannels(br, d.texelTint);
    }
    std::uint32_t s = 0;
    for (int c = 0; c < 4; ++c) {
        const std::uint32_t top = channel(tl, c) * (128 - wy) + channel(bl, c) * wy;
        const std::uint32_t bottom = channel(tr, c) * (128 - wy) + channel(br, c) * wy;
        s |= ((top * (128 - wx) + bottom * wx) >> 14) << (8 * c);
    }
    if (d.opacity != 255) s = mulAlpha(s, d.opacity);
    switch (d.op) {
        case SpanDraw::Op::Over:
            *out = addSaturated(s, mulAlpha(*out, 255 - (s >> 24)));
            break;
        case SpanDraw::Op::Add:
            *out = addSaturated(*out, s);
            break;
        case SpanDraw::Op::AddSelfMasked:
            *out = addSaturated(*out, mulAlpha(s, s >> 24));
            break;
    }
}

void scalarRow(const SpanDraw& d, std::uint32_t* row, const RowSpan& r, int from) {
    for (int x = from; x < r.end; ++x)
        pixel(d, row + x, static_cast<std::int32_t>(r.sx + static_cast<std::int64_t>(d.xx) * x),
              static_cast<std::int32_t>(r.sy + static_cast<std::int64_t>(d.yx) * x));
}

#if MAKEOVER_SPAN_X86
// x86 kernels: compiled for their instruction set whatever the build's
// baseline, run only when the CPU says it has it (see the kernel table).
// Their byte shuffles take the x86 order of a pixel's bytes in memory.
static_assert(std::endian::native == std::endian::little, "the x86 kernels unpack pixels little-endian");
#define SPAN_AVX2 __attribute__((target("avx2")))

SPAN_AVX2 inline __m256i mulUn8x16(__m256i a, __m256i b) {
    __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(a, b), _mm256_set1_epi16(0x80));
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}

SPAN_AVX2 inline __m256i alphaOf(__m256i p16) {  // each pixel's alpha in its four channels
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(p16, 0xff), 0xff);
}

// Aligned to a cache line: where the linker happened to put it moved the
// frame's figures by a few per cent.
SPAN_AVX2 __attribute__((aligned(64))) void avx2Rows(const SpanDraw& d, std::uint32_t* target,
                                                     int targetStride, int columnBegin, int columnEnd,
                                                     int rowBegin, int rowEnd) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i width = _mm256_set1_epi32(d.width), height = _mm256_set1_epi32(d.height);
    const __m256i lastColumn = _mm256_set1_epi32(d.width - 1), lastRow = _mm256_set1_epi32(d.height - 1);
    const __m256i minusOne = _mm256_set1_epi32(-1), minusTwo = _mm256_set1_epi32(-2);
    const __m256i stride = _mm256_set1_epi32(d.stride);
    const __m256i one = _mm256_set1_epi32(1), strideOne = _mm256_set1_epi32(d.stride + 1);
    const __m256i weightMask = _mm256_set1_epi32(0x7f), w128 = _mm256_set1_epi32(128);
    const __m256i w128x16 = _mm256_set1_epi16(128), full = _mm256_set1_epi16(255);
    // Each pixel's 32-bit weight copied into its four 16-bit channels, for the
    // low and high halves that unpacking bytes gives.
    const __m256i spreadLow = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1, 0, 1, 0,
                                               1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5);
    const __m256i spreadHigh = _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13, 8, 9,
                                                8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13);
    const bool tinted = d.texelTint != 0xffffffffu;
    const __m256i tint = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(d.texelTint)), zero);
    const __m256i opacity = _mm256_set1_epi16(d.opacity);
    const int* bits = reinterpret_cast<const int*>(d.bits);
    const auto* quads = reinterpret_cast<const __m128i*>(d.quads);
    const __m256i quadRow = _mm256_set1_epi32(d.width + 1);
    // A pixel's (left, right) channels interleaved for the column weights,
    // and which pixels' weights the two 128-bit lanes take (k and k + 4).
    const __m256i interleave = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15, 0, 1, 8,
                                                9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
    const __m256i pickBase = _mm256_setr_epi32(0, 0, 0, 0, 4, 4, 4, 4);
    // Eight pixels' step passes 32 bits where a big picture lands on a tiny
    // frame: it is worked out in 64 bits, and the lanes take it modulo 2^32.
    // Their adds wrap, and a lane inside the row ends on a sample point that
    // fits (the renderer checks the box), so its sum is exact; the others
    // are masked.
    const std::int64_t stepX64 = std::int64_t{d.xx} * 8, stepY64 = std::int64_t{d.yx} * 8;
    const __m256i stepX = _mm256_set1_epi32(static_cast<std::int32_t>(stepX64));
    const __m256i stepY = _mm256_set1_epi32(static_cast<std::int32_t>(stepY64));
    const __m256i laneX = _mm256_mullo_epi32(lanes, _mm256_set1_epi32(d.xx));
    const __m256i laneY = _mm256_mullo_epi32(lanes, _mm256_set1_epi32(d.yx));

    for (int y = rowBegin; y < rowEnd; ++y) {
        const RowSpan r = footprint(d, y, columnBegin, columnEnd);
        std::uint32_t* row = target + static_cast<std::ptrdiff_t>(y) * targetStride;
        int x = r.begin;
        __m256i sx = _mm256_add_epi32(
            _mm256_set1_epi32(static_cast<std::int32_t>(r.sx + std::int64_t{d.xx} * x)), laneX);
        __m256i sy = _mm256_add_epi32(
            _mm256_set1_epi32(static_cast<std::int32_t>(r.sy + std::int64_t{d.yx} * x)), laneY);
        for (; x < r.end; x += 8) {
            // The last pixels of a row take a partial group: lanes past the end
            // neither read the picture nor touch the target.
            const bool whole = x + 8 <= r.end;
            const __m256i inRow = _mm256_cmpgt_epi32(_mm256_set1_epi32(r.end - x), lanes);
            const __m256i x1 = _mm256_srai_epi32(sx, 16), y1 = _mm256_srai_epi32(sy, 16);
            const __m256i wx = _mm256_and_si256(_mm256_srli_epi32(sx, 9), weightMask);
            const __m256i wy = _mm256_and_si256(_mm256_srli_epi32(sy, 9), weightMask);
            sx = _mm256_add_epi32(sx, stepX);
            sy = _mm256_add_epi32(sy, stepY);
            __m256i sL, sH;
            if (d.quads) {
                // One 16-byte load a pixel: its four taps, laid out beforehand.
                // Lanes past the row's end read the first group and are not stored.
                const __m256i group =
                    _mm256_and_si256(_mm256_add_epi32(_mm256_mullo_epi32(_mm256_add_epi32(y1, one), quadRow),
                                                      _mm256_add_epi32(x1, one)),
                                     inRow);
                alignas(32) int at[8];
                _mm256_store_si256(reinterpret_cast<__m256i*>(at), group);
                const __m256i wxPair = _mm256_or_si256(_mm256_slli_epi32(wx, 16), _mm256_sub_epi32(w128, wx));
                const __m256i wyBoth = _mm256_or_si256(_mm256_slli_epi32(wy, 16), wy);
                __m256i r[4];
                for (int k = 0; k < 4; ++k) {  // pixels k and k + 4, a 128-bit lane each
                    const __m256i taps =
                        _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(quads + at[k])),
                                                _mm_loadu_si128(quads + at[k + 4]), 1);
                    __m256i top = _mm256_unpacklo_epi8(taps, zero), bottom = _mm256_unpackhi_epi8(taps, zero);
                    if (tinted) {
                        top = mulUn8x16(top, tint);
                        bottom = mulUn8x16(bottom, tint);
                    }
                    const __m256i pick = _mm256_add_epi32(pickBase, _mm256_set1_epi32(k));
                    const __m256i wyv = _mm256_permutevar8x32_epi32(wyBoth, pick);
                    const __m256i v =
                        _mm256_add_epi16(_mm256_mullo_epi16(top, _mm256_sub_epi16(w128x16, wyv)),
                                         _mm256_mullo_epi16(bottom, wyv));
                    r[k] = _mm256_srai_epi32(_mm256_madd_epi16(_mm256_shuffle_epi8(v, interleave),
                                                               _mm256_permutevar8x32_epi32(wxPair, pick)),
                                             14);
                }
                sL = _mm256_packs_epi32(r[0], r[1]);  // pixels 0, 1 | 4, 5
                sH = _mm256_packs_epi32(r[2], r[3]);  // pixels 2, 3 | 6, 7
            } else {
                const __m256i top =
                    _mm256_and_si256(_mm256_cmpgt_epi32(y1, minusOne), _mm256_cmpgt_epi32(height, y1));
                const __m256i bottom =
                    _mm256_and_si256(_mm256_cmpgt_epi32(y1, minusTwo), _mm256_cmpgt_epi32(lastRow, y1));
                const __m256i wxPair = _mm256_or_si256(_mm256_slli_epi32(wx, 16), _mm256_sub_epi32(w128, wx));
                const __m256i left = _mm256_and_si256(
                    _mm256_and_si256(_mm256_cmpgt_epi32(x1, minusOne), inRow), _mm256_cmpgt_epi32(width, x1));
                const __m256i right =
                    _mm256_and_si256(_mm256_and_si256(_mm256_cmpgt_epi32(x1, minusTwo), inRow),
                                     _mm256_cmpgt_epi32(lastColumn, x1));
                const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(y1, stride), x1);
                const __m256i tl =
                    _mm256_mask_i32gather_epi32(zero, bits, index, _mm256_and_si256(left, top), 4);
                const __m256i tr = _mm256_mask_i32gather_epi32(zero, bits, _mm256_add_epi32(index, one),
                                                               _mm256_and_si256(right, top), 4);
                const __m256i bl = _mm256_mask_i32gather_epi32(zero, bits, _mm256_add_epi32(index, stride),
                                                               _mm256_and_si256(left, bottom), 4);
                const __m256i br = _mm256_mask_i32gather_epi32(zero, bits, _mm256_add_epi32(index, strideOne),
                                                               _mm256_and_si256(right, bottom), 4);

                __m256i tlL = _mm256_unpacklo_epi8(tl, zero), tlH = _mm256_unpackhi_epi8(tl, zero);
                __m256i trL = _mm256_unpacklo_epi8(tr, zero), trH = _mm256_unpackhi_epi8(tr, zero);
                __m256i blL = _mm256_unpacklo_epi8(bl, zero), blH = _mm256_unpackhi_epi8(bl, zero);
                __m256i brL = _mm256_unpacklo_epi8(br, zero), brH = _mm256_unpackhi_epi8(br, zero);
                if (tinted) {
                    tlL = mulUn8x16(tlL, tint), tlH = mulUn8x16(tlH, tint);
                    trL = mulUn8x16(trL, tint), trH = mulUn8x16(trH, tint);
                    blL = mulUn8x16(blL, tint), blH = mulUn8x16(blH, tint);
                    brL = mulUn8x16(brL, tint), brH = mulUn8x16(brH, tint);
                }
                // Rows first: top and bottom taps by the row weight (fits 16 bits).
                const __m256i wyL = _mm256_shuffle_epi8(wy, spreadLow),
                              wyH = _mm256_shuffle_epi8(wy, spreadHigh);
                const __m256i wyTopL = _mm256_sub_epi16(w128x16, wyL),
                              wyTopH = _mm256_sub_epi16(w128x16, wyH);
                const __m256i leftL =
                    _mm256_add_epi16(_mm256_mullo_epi16(tlL, wyTopL), _mm256_mullo_epi16(blL, wyL));
                const __m256i leftH =
                    _mm256_add_epi16(_mm256_mullo_epi16(tlH, wyTopH), _mm256_mullo_epi16(blH, wyH));
                const __m256i rightL =
                    _mm256_add_epi16(_mm256_mullo_epi16(trL, wyTopL), _mm256_mullo_epi16(brL, wyL));
                const __m256i rightH =
                    _mm256_add_epi16(_mm256_mullo_epi16(trH, wyTopH), _mm256_mullo_epi16(brH, wyH));
                // Then columns: (left, right) pairs by (128 - wx, wx), summed in 32 bits.
                const __m256i p0 = _mm256_madd_epi16(_mm256_unpacklo_epi16(leftL, rightL),
                                                     _mm256_shuffle_epi32(wxPair, 0x00));
                const __m256i p1 = _mm256_madd_epi16(_mm256_unpackhi_epi16(leftL, rightL),
                                                     _mm256_shuffle_epi32(wxPair, 0x55));
                const __m256i p2 = _mm256_madd_epi16(_mm256_unpacklo_epi16(leftH, rightH),
                                                     _mm256_shuffle_epi32(wxPair, 0xaa));
                const __m256i p3 = _mm256_madd_epi16(_mm256_unpackhi_epi16(leftH, rightH),
                                                     _mm256_shuffle_epi32(wxPair, 0xff));
                sL = _mm256_packs_epi32(_mm256_srai_epi32(p0, 14), _mm256_srai_epi32(p1, 14));
                sH = _mm256_packs_epi32(_mm256_srai_epi32(p2, 14), _mm256_srai_epi32(p3, 14));
            }
            if (d.opacity != 255) {
                sL = mulUn8x16(sL, opacity);
                sH = mulUn8x16(sH, opacity);
            }

            int* out = reinterpret_cast<int*>(row + x);
            const __m256i dest = whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out))
                                       : _mm256_maskload_epi32(out, inRow);
            __m256i result;
            switch (d.op) {
                case SpanDraw::Op::Over: {
                    const __m256i dL =
                        mulUn8x16(_mm256_unpacklo_epi8(dest, zero), _mm256_sub_epi16(full, alphaOf(sL)));
                    const __m256i dH =
                        mulUn8x16(_mm256_unpackhi_epi8(dest, zero), _mm256_sub_epi16(full, alphaOf(sH)));
                    result = _mm256_adds_epu8(_mm256_packus_epi16(sL, sH), _mm256_packus_epi16(dL, dH));
                    break;
                }
                case SpanDraw::Op::Add:
                    result = _mm256_adds_epu8(dest, _mm256_packus_epi16(sL, sH));
                    break;
                default:
                    sL = mulUn8x16(sL, alphaOf(sL));
                    sH = mulUn8x16(sH, alphaOf(sH));
                    result = _mm256_adds_epu8(dest, _mm256_packus_epi16(sL, sH));
                    break;
            }
            if (whole)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), result);
            else
                _mm256_maskstore_epi32(out, inRow, result);
        }
    }
}

bool cpuHasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#endif  // MAKEOVER_SPAN_X86

// Every kernel, the one place that knows which a build has and which this
// CPU runs. A new kernel is a row here, under its target's guard.
using Rows = void (*)(const SpanDraw&, std::uint32_t*, int, int, int, int, int);
struct Kernel {
    SpanKernel kernel;
    Rows rows;
    bool (*runs)();  // on this CPU
};
constexpr Kernel kKernels[] = {
    {SpanKernel::Portable, compositeSpansScalar, [] { return true; }},  // the reference itself
#if MAKEOVER_SPAN_X86
    {SpanKernel::Avx2, avx2Rows, [] { return cpuHasAvx2(); }},
#endif
};

const Kernel* kernelOf(SpanKernel kernel) {
    for (const Kernel& k : kKernels)
        if (k.kernel == kernel) return &k;
    return nullptr;
}

// The last kernel of the table that this CPU runs: the fastest.
const Kernel* bestKernel() {
    static const Kernel* const best = [] {
        const Kernel* found = &kKernels[0];
        for (const Kernel& k : kKernels)
            if (k.runs()) found = &k;
        return found;
    }();
    return best;
}

std::atomic<const Kernel*> chosen{nullptr};  // null: the best
std::atomic<bool> enabled{true};

const Kernel& current() {
    const Kernel* k = chosen.load(std::memory_order_relaxed);
    return k ? *k : *bestKernel();
}

}  // namespace

std::vector<std::uint32_t> buildSpanQuads(const std::uint32_t* bits, int width, int height, int stride) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width + 1) * (height + 1) * 4);
    SpanDraw d;
    d.bits = bits;
    d.width = width;
    d.height = height;
    d.stride = stride;
    std::uint32_t* q = out.data();
    for (int y = -1; y < height; ++y)
        for (int x = -1; x < width; ++x, q += 4) {
            q[0] = texel(d, x, y);
            q[1] = texel(d, x + 1, y);
            q[2] = texel(d, x, y + 1);
            q[3] = texel(d, x + 1, y + 1);
        }
    return out;
}

void setSpanTransform(SpanDraw& draw, const std::int32_t (&m)[3][3]) {
    draw.xx = m[0][0];
    draw.xy = m[0][1];
    draw.yx = m[1][0];
    draw.yy = m[1][1];
    // pixman takes the centre (x + 1/2, y + 1/2) and rounds the half-unit
    // products once: the same for every pixel, so it folds into the offset.
    draw.x0 = m[0][2] + (((std::int64_t{m[0][0]} + m[0][1]) * 0x8000 + 0x8000) >> 16);
    draw.y0 = m[1][2] + (((std::int64_t{m[1][0]} + m[1][1]) * 0x8000 + 0x8000) >> 16);
}

void spanFootprint(const SpanDraw& draw, int y, int& begin, int& end) {
    const RowSpan r = footprint(draw, y, begin, end);
    begin = r.begin;
    end = r.end;
}

SpanKernel spanKernel() {
    return current().kernel;
}

const char* spanKernelName(SpanKernel kernel) {
    switch (kernel) {
        case SpanKernel::Portable:
            return "portable";
        case SpanKernel::Avx2:
            return "avx2";
    }
    return "?";
}

bool spanKernelRuns(SpanKernel kernel) {
    const Kernel* k = kernelOf(kernel);
    return k && k->runs();
}

bool setSpanKernel(SpanKernel kernel) {
    const Kernel* k = kernelOf(kernel);
    if (!k || !k->runs()) return false;
    chosen = k == bestKernel() ? nullptr : k;
    return true;
}

void setSpanCompositorEnabled(bool on) {
    enabled = on;
}

bool spanCompositorEnabled() {
    return enabled;
}

void compositeSpans(const SpanDraw& draw, std::uint32_t* target, int targetStride, int columnBegin,
                    int columnEnd, int rowBegin, int rowEnd) {
    current().rows(draw, target, targetStride, columnBegin, columnEnd, rowBegin, rowEnd);
}

void compositeSpansScalar(const SpanDraw& draw, std::uint32_t* target, int targetStride, int columnBegin,
                          int columnEnd, int rowBegin, int rowEnd) {
    for (int y = rowBegin; y < rowEnd; ++y) {
        const RowSpan r = footprint(draw, y, columnBegin, columnEnd);
        scalarRow(draw, target + static_cast<std::ptrdiff_t>(y) * targetStride, r, r.begin);
    }
}

}  // namespace engine
