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
#include <limits>
#include <type_traits>

namespace engine {

bool isMove(const SpanDraw& d) {
    return d.xy == 0 && d.yx == 0 && (d.xx == 0x10000 || d.xx == -0x10000) &&
           (d.yy == 0x10000 || d.yy == -0x10000);
}

namespace {

// pixman's rounding of a times b over 255, per 8-bit channel.
inline std::uint32_t mulUn8(std::uint32_t a, std::uint32_t b) {
    // The second shift corrects dividing by 256 into dividing by 255: 255 * 255 gives t = 65153,
    // then (65153 + 254) >> 8 = 255. No step exceeds 65407, which is why mulUn8x16 can do the same
    // in 16-bit lanes.
    const std::uint32_t t = a * b + 0x80;
    return (t + (t >> 8)) >> 8;
}

// Channel 3 is alpha, the top byte; the blending below relies on that.
inline std::uint32_t channel(std::uint32_t p, int c) {
    return (p >> (8 * c)) & 0xff;
}

inline std::uint32_t mulChannels(std::uint32_t p, std::uint32_t m) {
    std::uint32_t out = 0;
    for (int c = 0; c < 4; ++c) out |= mulUn8(channel(p, c), channel(m, c)) << (8 * c);
    return out;
}

// Scales alpha along with the colours, so a premultiplied pixel stays premultiplied.
inline std::uint32_t mulAlpha(std::uint32_t p, std::uint32_t a) {
    std::uint32_t out = 0;
    for (int c = 0; c < 4; ++c) out |= mulUn8(channel(p, c), a) << (8 * c);
    return out;
}

// Clamps each channel by itself; without the clamp a sum over 255 would spill its carry into the
// next channel up.
inline std::uint32_t addSaturated(std::uint32_t a, std::uint32_t b) {
    std::uint32_t out = 0;
    for (int c = 0; c < 4; ++c) out |= std::min<std::uint32_t>(channel(a, c) + channel(b, c), 255) << (8 * c);
    return out;
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {  // b > 0
    if (b == 0x10000) return a >> 16;                    // a moved picture's step: no division for every row
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Narrows [begin, end) to the integer x with low <= a x + b < high.
void narrow(std::int64_t a, std::int64_t b, std::int64_t low, std::int64_t high, std::int64_t& begin,
            std::int64_t& end) {
    // The value doesn't change along the row, so the range is either kept whole or emptied.
    if (a == 0) {
        if (b < low || b >= high) end = begin;
        return;
    }
    std::int64_t first, last;  // inclusive
    // With a = 2, b = 1 and the range [0, 8), first is 0 and last is 3: x = 3 gives 7, while x = 4
    // would give 9.
    if (a > 0) {
        first = -floorDiv(b - low, a);      // ceil((low - b) / a)
        last = -floorDiv(b - high, a) - 1;  // ceil((high - b) / a) - 1
    } else {
        // A falling line meets the high bound first, so the roles swap: a = -2, b = 5 and [0, 4)
        // give first = 1 (value 3) and last = 2 (value 1).
        last = floorDiv(b - low, -a);        // floor((b - low) / -a)
        first = floorDiv(b - high, -a) + 1;  // floor((b - high) / -a) + 1
    }
    // This only ever shrinks the range, so calls for x and y can follow each other; begin may end
    // up past end, which footprint settles.
    begin = std::max(begin, first);
    end = std::min(end, last + 1);
}

// Where pixel x of row y gives some texel a weight above 0: the footprint, within [begin, end).
struct RowSpan {
    int begin, end;
    std::int64_t sx, sy;  // sample point minus half a texel at x = 0
};

// The top-left tap's column and row may be -1 .. size - 1, but at -1 its
// neighbour inside the picture needs a weight above 0.
constexpr std::int64_t kFirstTap = -0x10000 + 0x200;

RowSpan footprint(const SpanDraw& d, int y, int begin, int end) {
    RowSpan r{};
    r.sx = static_cast<std::int64_t>(d.xy) * y + d.x0 - 0x8000;
    r.sy = static_cast<std::int64_t>(d.yy) * y + d.y0 - 0x8000;
    const std::int64_t w = std::int64_t{d.width} << 16, h = std::int64_t{d.height} << 16;
    std::int64_t b = begin, e = end;
    narrow(d.xx, r.sx, kFirstTap, w, b, e);
    narrow(d.yx, r.sy, kFirstTap, h, b, e);
    r.begin = static_cast<int>(b);
    r.end = static_cast<int>(std::max(b, e));
    return r;
}

// Outside the picture is transparent black, which makes the borders fade out over one texel. The
// AVX2 loop gets the same zeros from its gather masks or from the laid-out groups.
inline std::uint32_t texel(const SpanDraw& d, int x, int y) {
    if (x < 0 || y < 0 || x >= d.width || y >= d.height) return 0;
    return d.bits[static_cast<std::ptrdiff_t>(y) * d.stride + x];
}

// The filtered sample s taken to the target pixel: opacity, then the operator.
inline void store(SpanDraw::Op op, std::uint32_t opacity, std::uint32_t s, std::uint32_t* out) {
    if (opacity != 255) s = mulAlpha(s, opacity);
    switch (op) {
        case SpanDraw::Op::Over:
            *out = addSaturated(s, mulAlpha(*out, 255 - (s >> 24)));
            break;
        case SpanDraw::Op::Add:
            *out = addSaturated(*out, s);
            break;
        case SpanDraw::Op::AddSelfMasked:
            *out = addSaturated(*out, mulAlpha(s, s >> 24));
            break;
        case SpanDraw::Op::OutReverse:
            *out = mulAlpha(*out, 255 - (s >> 24));
            break;
        case SpanDraw::Op::OverReverse:
            *out = addSaturated(*out, mulAlpha(s, 255 - (*out >> 24)));
            break;
    }
}

// The bilinear sample of four taps (each tinted first when asked): the left
// and right columns by the row weights, then across by (128 - wx, wx).
inline std::uint32_t filtered(const SpanDraw& d, bool tinted, std::uint32_t tl, std::uint32_t tr,
                              std::uint32_t bl, std::uint32_t br, std::uint32_t wt, std::uint32_t wb,
                              std::uint32_t wx) {
    if (tinted) {
        tl = mulChannels(tl, d.texelTint);
        tr = mulChannels(tr, d.texelTint);
        bl = mulChannels(bl, d.texelTint);
        br = mulChannels(br, d.texelTint);
    }
    std::uint32_t s = 0;
    for (int c = 0; c < 4; ++c) {
        const std::uint32_t left = channel(tl, c) * wt + channel(bl, c) * wb;
        const std::uint32_t right = channel(tr, c) * wt + channel(br, c) * wb;
        s |= ((left * (128 - wx) + right * wx) >> 14) << (8 * c);
    }
    return s;
}

inline void pixel(const SpanDraw& d, std::uint32_t* out, std::int32_t sx, std::int32_t sy) {
    const int x1 = sx >> 16, y1 = sy >> 16;
    const std::uint32_t wx = (sx >> 9) & 0x7f, wy = (sy >> 9) & 0x7f;
    const std::uint32_t s = filtered(d, d.texelTint != 0xffffffffu, texel(d, x1, y1), texel(d, x1 + 1, y1),
                                     texel(d, x1, y1 + 1), texel(d, x1 + 1, y1 + 1), 128 - wy, wy, wx);
    store(d.op, d.opacity, s, out);
}

void scalarRow(const SpanDraw& d, std::uint32_t* row, const RowSpan& r, int from) {
    for (int x = from; x < r.end; ++x)
        pixel(d, row + x, static_cast<std::int32_t>(r.sx + static_cast<std::int64_t>(d.xx) * x),
              static_cast<std::int32_t>(r.sy + static_cast<std::int64_t>(d.yx) * x));
}

// A picture drawn unturned and unscaled (mirrors included): every pixel of
// the draw samples at the same fraction of a texel, so the two weights are
// the draw's, the two rows of taps are the target row's, and a pixel's taps
// are two neighbouring texels of each.
struct Moved {
    const std::uint32_t* top = nullptr;     // the taps' upper row; the lower one when it is outside
    const std::uint32_t* bottom = nullptr;  // and the lower, the upper one when it is outside
    std::uint32_t topWeight = 0, bottomWeight = 0, wx = 0;
    int step = 1;            // +1, or -1 for a picture mirrored left to right
    std::int64_t first = 0;  // the left tap's column at x = 0 (the step times x added)
    int begin = 0, end = 0;  // where both taps of every pixel lie inside the picture
    // Above 0: the span draws two target rows, this far apart, the second
    // taking the lower row of taps and the one under it, with the same
    // weights. Each row of taps summed across serves both rows it is in.
    std::ptrdiff_t pairStride = 0;
};

// The two rows of taps for sample row sy; false when neither lies inside the picture.
bool movedTaps(const SpanDraw& d, std::int64_t sy, Moved& m) {
    const std::int64_t row = sy >> 16;
    const std::uint32_t wy = static_cast<std::uint32_t>(sy >> 9) & 0x7f;
    const bool topIn = row >= 0 && row < d.height, bottomIn = row + 1 >= 0 && row + 1 < d.height;
    if (!topIn && !bottomIn) return false;
    const std::uint32_t* at = d.bits + (topIn ? row : row + 1) * d.stride;
    m.top = at;
    m.bottom = topIn && bottomIn ? at + d.stride : at;
    m.topWeight = topIn ? 128 - wy : 0;
    m.bottomWeight = bottomIn ? wy : 0;
    return true;
}

// The part [insideBegin, insideEnd) of columns [begin, end) whose two taps,
// columns first + step x and the next, both lie inside the picture.
void bothTapsInside(const SpanDraw& d, std::int64_t first, int step, int begin, int end, int& insideBegin,
                    int& insideEnd) {
    std::int64_t b = begin, e = end;
    if (step > 0) {
        b = std::max(b, -first);
        e = std::min(e, d.width - 1 - first);
    } else {
        b = std::max(b, first - (d.width - 2));
        e = std::min(e, first + 1);
    }
    insideBegin = static_cast<int>(std::clamp<std::int64_t>(b, begin, end));
    insideEnd = static_cast<int>(std::clamp<std::int64_t>(std::max(b, e), insideBegin, end));
}

// False when no row of taps lies inside the picture (the footprint is empty then).
bool movedRow(const SpanDraw& d, const RowSpan& r, Moved& m) {
    if (!movedTaps(d, r.sy, m)) return false;
    m.wx = static_cast<std::uint32_t>(r.sx >> 9) & 0x7f;
    m.step = d.xx > 0 ? 1 : -1;
    m.first = r.sx >> 16;
    bothTapsInside(d, m.first, m.step, r.begin, r.end, m.begin, m.end);
    return true;
}

// A row's two taps at column c summed across by (128 - wx, wx), four channels.
template <bool kTinted>
inline void acrossSums(const SpanDraw& d, const std::uint32_t* line, std::ptrdiff_t c, std::uint32_t wx,
                       std::uint32_t (&sums)[4]) {
    std::uint32_t left = line[c], right = line[c + 1];
    if (kTinted) left = mulChannels(left, d.texelTint), right = mulChannels(right, d.texelTint);
    for (int k = 0; k < 4; ++k) sums[k] = channel(left, k) * (128 - wx) + channel(right, k) * wx;
}

inline std::uint32_t downSums(const std::uint32_t (&upper)[4], const std::uint32_t (&lower)[4],
                              std::uint32_t wt, std::uint32_t wb) {
    std::uint32_t s = 0;
    for (int k = 0; k < 4; ++k) s |= ((upper[k] * wt + lower[k] * wb) >> 14) << (8 * k);
    return s;
}

// Pixels [from, to) of a moved picture's row (or pair of rows), both taps
// inside: plain loops of integer arithmetic that compilers vectorise. The
// filter's sum is exact (nothing is rounded before its last shift), so the
// rows of taps may be summed across first: the same integers as filtered().
template <SpanDraw::Op kOp, bool kTinted>
void movedSpan(const SpanDraw& d, const Moved& m, std::uint32_t* row, int from, int to) {
    if (m.topWeight == 128) {  // a whole row: (upper 128) >> 14 is the sums shifted
        for (int x = from; x < to; ++x) {
            std::uint32_t upper[4];
            acrossSums<kTinted>(d, m.top, static_cast<std::ptrdiff_t>(m.first + std::int64_t{m.step} * x),
                                m.wx, upper);
            store(kOp, d.opacity,
                  upper[0] >> 7 | upper[1] >> 7 << 8 | upper[2] >> 7 << 16 | upper[3] >> 7 << 24, row + x);
        }
        return;
    }
    if (!m.pairStride) {
        for (int x = from; x < to; ++x) {
            const std::ptrdiff_t c = static_cast<std::ptrdiff_t>(m.first + std::int64_t{m.step} * x);
            const std::uint32_t s = filtered(d, kTinted, m.top[c], m.top[c + 1], m.bottom[c], m.bottom[c + 1],
                                             m.topWeight, m.bottomWeight, m.wx);
            store(kOp, d.opacity, s, row + x);
        }
        return;
    }
    const std::uint32_t* under = m.bottom + d.stride;
    for (int x = from; x < to; ++x) {
        const std::ptrdiff_t c = static_cast<std::ptrdiff_t>(m.first + std::int64_t{m.step} * x);
        std::uint32_t upper[4], middle[4], lower[4];
        acrossSums<kTinted>(d, m.top, c, m.wx, upper);
        acrossSums<kTinted>(d, m.bottom, c, m.wx, middle);
        acrossSums<kTinted>(d, under, c, m.wx, lower);
        store(kOp, d.opacity, downSums(upper, middle, m.topWeight, m.bottomWeight), row + x);
        store(kOp, d.opacity, downSums(middle, lower, m.topWeight, m.bottomWeight), row + m.pairStride + x);
    }
}

using MovedSpan = void (*)(const SpanDraw&, const Moved&, std::uint32_t*, int, int);
// A kernel: rows [rowBegin, rowEnd) of the target, columns [columnBegin, columnEnd).
using Rows = void (*)(const SpanDraw&, std::uint32_t*, int, int, int, int, int);

// f(std::integral_constant<SpanDraw::Op, op>{}): a kernel built for the operator.
template <class F>
auto forOp(SpanDraw::Op op, F&& f) {
    using Op = SpanDraw::Op;
    switch (op) {
        case Op::Add:
            return f(std::integral_constant<Op, Op::Add>{});
        case Op::AddSelfMasked:
            return f(std::integral_constant<Op, Op::AddSelfMasked>{});
        case Op::OutReverse:
            return f(std::integral_constant<Op, Op::OutReverse>{});
        case Op::OverReverse:
            return f(std::integral_constant<Op, Op::OverReverse>{});
        case Op::Over:
            break;
    }
    return f(std::integral_constant<Op, Op::Over>{});
}

MovedSpan movedSpanFor(const SpanDraw& d) {
    const bool tinted = d.texelTint != 0xffffffffu;
    return forOp(d.op, [&](auto op) -> MovedSpan {
        return tinted ? movedSpan<op.value, true> : movedSpan<op.value, false>;
    });
}

// Every row of a moved picture by inner(d, m, row, begin, end): the whole
// footprint when it takes the picture's edges, else the pixels whose taps
// all lie inside, the others one at a time by the reference.
template <class Inner>
void movedRows(const SpanDraw& d, std::uint32_t* target, int targetStride, int columnBegin, int columnEnd,
               int rowBegin, int rowEnd, bool innerTakesEdges, Inner&& inner) {
    // Every row samples the same columns with the same weights: after the
    // first row with a footprint, only the rows of taps move on.
    RowSpan r{};
    Moved m;
    bool started = false;
    const std::int64_t height = std::int64_t{d.height} << 16;
    for (int y = rowBegin; y < rowEnd; ++y) {
        if (!started) {
            r = footprint(d, y, columnBegin, columnEnd);
            if (r.begin >= r.end || !movedRow(d, r, m)) continue;
            started = true;
        } else {
            r.sy = static_cast<std::int64_t>(d.yy) * y + d.y0 - 0x8000;
            if (r.sy < kFirstTap || r.sy >= height || !movedTaps(d, r.sy, m)) continue;
        }
        std::uint32_t* row = target + static_cast<std::ptrdiff_t>(y) * targetStride;
        // Going down the picture with both rows of taps inside, the next
        // target row's upper taps are this one's lower: the two go together.
        const int rows = d.yy > 0 && m.topWeight && m.bottomWeight && m.top != m.bottom && y + 1 < rowEnd &&
                                 (r.sy >> 16) + 2 < d.height
                             ? 2
                             : 1;
        m.pairStride = rows == 2 ? targetStride : 0;
        if (innerTakesEdges) {
            inner(d, m, row, r.begin, r.end);
        } else {
            for (int k = 0; k < rows; ++k) {
                std::uint32_t* line = row + std::ptrdiff_t{k} * targetStride;
                const std::int32_t sy = static_cast<std::int32_t>(r.sy + std::int64_t{k} * d.yy);
                const auto one = [&](int x) {
                    pixel(d, line + x, static_cast<std::int32_t>(r.sx + static_cast<std::int64_t>(d.xx) * x),
                          sy);
                };
                for (int x = r.begin; x < m.begin; ++x) one(x);
                for (int x = m.end; x < r.end; ++x) one(x);
            }
            if (m.begin < m.end) inner(d, m, row, m.begin, m.end);
        }
        y += rows - 1;
    }
}

void portableMovedRows(const SpanDraw& d, std::uint32_t* target, int targetStride, int columnBegin,
                       int columnEnd, int rowBegin, int rowEnd) {
    const MovedSpan span = movedSpanFor(d);
    movedRows(d, target, targetStride, columnBegin, columnEnd, rowBegin, rowEnd, false, span);
}

// The erase stamp only moved (OutReverse, mirrors too): only the sample's
// alpha counts, and the target's four channels are multiplied by 255 minus
// it. The rows go by lines of taps, a picture's row or a line of zeros for a
// row outside it, so that every target row takes two lines and two target
// rows share one; every row has the same footprint's columns and weights.
struct ErasePlan {
    int begin = 0, end = 0;              // the footprint's columns
    int insideBegin = 0, insideEnd = 0;  // where both taps of every pixel lie inside the picture
    int rowBegin = 0, rowEnd = 0;        // the rows with a footprint
    int columnBegin = 0, columnEnd = 0;  // the columns the call may change
    // The picture read from its padded copy: every tap is a plain load.
    bool padded = false;
    const std::uint32_t* alphaColumns = nullptr;  // the copy's, if any (see SpanDraw)
    std::int64_t first = 0;              // the left tap's column at x = 0 (the step times x added)
    int step = 1;                        // +1, or -1 mirrored left to right
    std::int64_t firstLine = 0;          // the upper line's row at y = 0 (lineStep times y added)
    int lineStep = 1;                    // +1, or -1 mirrored upside down
    std::uint32_t wx = 0, wy = 0;
    const std::uint32_t* zeros = nullptr;  // as long as a row of the picture, unless padded

    // Rows -1 .. height, the only ones a footprint takes.
    const std::uint32_t* line(const SpanDraw& d, std::int64_t row) const {
        return padded || (row >= 0 && row < d.height) ? d.bits + row * d.stride : zeros;
    }
    std::int64_t upperLine(int y) const { return firstLine + std::int64_t{lineStep} * y; }
};

// A thread's line of zeros, at least count long.
const std::uint32_t* zeroLine(int count) {
    thread_local std::vector<std::uint32_t> zeros;
    if (zeros.size() < static_cast<std::size_t>(count)) zeros.assign(static_cast<std::size_t>(count), 0);
    return zeros.data();
}

// False when the draw's footprint misses the given rows and columns.
bool erasePlan(const SpanDraw& d, int columnBegin, int columnEnd, int rowBegin, int rowEnd, ErasePlan& p) {
    const std::int64_t sx = d.x0 - 0x8000,
                       sy = d.y0 - 0x8000;  // the sample point at (0, 0), less half a texel
    std::int64_t b = columnBegin, e = columnEnd, top = rowBegin, bottom = rowEnd;
    narrow(d.xx, sx, kFirstTap, std::int64_t{d.width} << 16, b, e);
    narrow(d.yy, sy, kFirstTap, std::int64_t{d.height} << 16, top, bottom);
    if (b >= e || top >= bottom) return false;
    p.begin = static_cast<int>(b);
    p.end = static_cast<int>(e);
    p.rowBegin = static_cast<int>(top);
    p.rowEnd = static_cast<int>(bottom);
    p.columnBegin = columnBegin;
    p.columnEnd = columnEnd;
    p.padded = d.margin >= kSpanMargin;
    p.alphaColumns = p.padded ? d.alphaColumns : nullptr;
    p.first = sx >> 16;
    p.step = d.xx > 0 ? 1 : -1;
    p.firstLine = sy >> 16;
    p.lineStep = d.yy > 0 ? 1 : -1;
    p.wx = static_cast<std::uint32_t>(sx >> 9) & 0x7f;
    p.wy = static_cast<std::uint32_t>(sy >> 9) & 0x7f;
    bothTapsInside(d, p.first, p.step, p.begin, p.end, p.insideBegin, p.insideEnd);
    if (!p.padded) p.zeros = zeroLine(d.width);
    return true;
}

// The columns [from, to) of the footprint whose taps on lines upper ..
// upper + count meet a texel with alpha above 0 there: the others change nothing.
inline void erasedColumns(const ErasePlan& p, std::int64_t upper, int count, int& from, int& to) {
    from = p.begin, to = p.end;
    if (!p.alphaColumns) return;
    std::int64_t lo = std::numeric_limits<std::int64_t>::max(), hi = 0;
    for (int k = 0; k <= count; ++k) {
        const std::uint32_t* columns = p.alphaColumns + 2 * (upper + k + 1);
        lo = std::min<std::int64_t>(lo, columns[0]);
        hi = std::max<std::int64_t>(hi, columns[1]);
    }
    // Pixel x's taps are columns c and c + 1, c = first + step x.
    const std::int64_t b = p.step > 0 ? lo - 1 - p.first : p.first + 1 - hi,
                       e = p.step > 0 ? hi - p.first : p.first + 2 - lo;
    from = static_cast<int>(std::clamp<std::int64_t>(b, p.begin, p.end));
    to = static_cast<int>(std::clamp<std::int64_t>(e, from, p.end));
}

// Every row of the plan by rows(lines, outs, count, from, to): count (1 or
// 2) target rows outs[k], row k taking lines k and k + 1 of taps, in
// columns [from, to) (see erasedColumns).
template <class Rows>
void eraseRows(const SpanDraw& d, const ErasePlan& p, std::uint32_t* target, int targetStride, Rows&& rows) {
    for (int y = p.rowBegin; y < p.rowEnd;) {
        const int count = y + 1 < p.rowEnd ? 2 : 1;
        const std::uint32_t* lines[3];
        std::uint32_t* outs[2];
        // Down the target, the lines go down the picture, or up it when it is mirrored upside down.
        const bool up = p.lineStep < 0 && count == 2;
        const std::int64_t upper = p.upperLine(up ? y + 1 : y);
        for (int k = 0; k <= count; ++k) lines[k] = p.line(d, upper + k);
        for (int k = 0; k < count; ++k)
            outs[k] = target + static_cast<std::ptrdiff_t>(up ? y + 1 - k : y + k) * targetStride;
        int from, to;
        erasedColumns(p, upper, count, from, to);
        if (from < to) rows(lines, outs, count, from, to);
        y += count;
    }
}

// pixman's rounding of four channels times a over 255, two at a time.
inline std::uint32_t mulAlphaPacked(std::uint32_t p, std::uint32_t a) {
    std::uint32_t even = (p & 0x00ff00ffu) * a + 0x00800080u,
                  odd = ((p >> 8) & 0x00ff00ffu) * a + 0x00800080u;
    even = ((even + ((even >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    odd = (odd + ((odd >> 8) & 0x00ff00ffu)) & 0xff00ff00u;
    return even | odd;
}

template <bool kTinted>
void portableErasedRows(const SpanDraw& d, std::uint32_t* target, int targetStride, int columnBegin,
                        int columnEnd, int rowBegin, int rowEnd) {
    ErasePlan p;
    if (!erasePlan(d, columnBegin, columnEnd, rowBegin, rowEnd, p)) return;
    const std::uint32_t wx = p.wx, wt = 128 - p.wy, wb = p.wy, tintAlpha = d.texelTint >> 24;
    const std::uint32_t opacity = d.opacity;
    const std::int64_t first = p.first;
    const int step = p.step;
    eraseRows(d, p, target, targetStride,
              [&](const std::uint32_t* const* lines, std::uint32_t* const* outs, int count, int from, int to) {
                  // A line's two taps at column c, across by (128 - wx, wx); checked, columns outside are 0.
                  const auto across = [&](const std::uint32_t* line, std::int64_t c, bool checked) {
                      std::uint32_t left = 0, right = 0;
                      if (!checked || (c >= 0 && c < d.width)) left = line[c] >> 24;
                      if (!checked || (c + 1 >= 0 && c + 1 < d.width)) right = line[c + 1] >> 24;
                      if (kTinted) left = mulUn8(left, tintAlpha), right = mulUn8(right, tintAlpha);
                      return left * (128 - wx) + right * wx;
                  };
                  const auto erase = [&](std::uint32_t& out, std::uint32_t upper, std::uint32_t lower) {
                      std::uint32_t a = (upper * wt + lower * wb) >> 14;
                      if (opacity != 255) a = mulUn8(a, opacity);
                      if (a) out = mulAlphaPacked(out, 255 - a);
                  };
                  const auto span = [&](int begin, int end, auto checked) {
                      for (int x = begin; x < end; ++x) {
                          // Erasing what is already transparent changes nothing.
                          if (!(outs[0][x] | (count == 2 ? outs[1][x] : 0))) continue;
                          const std::int64_t c = first + std::int64_t{step} * x;
                          const std::uint32_t upper = across(lines[0], c, checked),
                                              middle = across(lines[1], c, checked);
                          erase(outs[0][x], upper, middle);
                          if (count == 2) erase(outs[1][x], middle, across(lines[2], c, checked));
                      }
                  };
                  // A padded picture's taps are all inside it or in its transparent margins.
                  const int insideBegin = p.padded ? from : std::clamp(p.insideBegin, from, to),
                            insideEnd = p.padded ? to : std::clamp(p.insideEnd, insideBegin, to);
                  span(from, insideBegin, std::true_type{});
                  span(insideBegin, insideEnd, std::false_type{});
                  span(insideEnd, to, std::true_type{});
              });
}

void portableErased(const SpanDraw& d, std::uint32_t* target, int targetStride, int columnBegin,
                    int columnEnd, int rowBegin, int rowEnd) {
    (d.texelTint != 0xffffffffu
         ? portableErasedRows<true>
         : portableErasedRows<false>)(d, target, targetStride, columnBegin, columnEnd, rowBegin, rowEnd);
}

// A picture only scaled (and moved), not mirrored left to right: every
// pixel of a row takes the same two rows of taps and row weight, so the rows
// are blended once per column of the picture into a row of 16-bit channels
// (tl (128 - wy) + bl wy, as the filter's first step), and each pixel takes
// two neighbouring columns of it by its column weight.
// Shrunk more than twice across, most columns would be blended for nothing:
// those take the turned kernel.
bool isScale(const SpanDraw& d) {
    return d.xy == 0 && d.yx == 0 && d.xx > 0 && d.xx <= 0x20000 && d.yy != 0 && !isMove(d);
}

// Row y's blended columns: [first, first + count), four channels each.
struct Blended {
    std::int64_t first = 0;
    int count = 0;
    std::uint16_t* at = nullptr;
};

// The columns of row y the footprint's pixels take (their left taps and the next).
Blended blendedColumns(const SpanDraw& d, const RowSpan& r) {
    Blended b;
    b.first = (r.sx + std::int64_t{d.xx} * r.begin) >> 16;
    const std::int64_t last = ((r.sx + std::int64_t{d.xx} * (r.end - 1)) >> 16) + 1;
    b.count = static_cast<int>(last - b.first + 1);
    return b;
}

// The part of [0, count) of b whose columns lie in the picture: [begin, end).
void insideColumns(const SpanDraw& d, const Blended& b, int& begin, int& end) {
    begin = static_cast<int>(std::clamp<std::int64_t>(-b.first, 0, b.count));
    end = static_cast<int>(std::clamp<std::int64_t>(d.width - b.first, begin, b.count));
}

// A thread's row of blended columns, grown as needed (plus room for a vector's overrun).
std::uint16_t* blendedRow(int count) {
    thread_local std::vector<std::uint16_t> row;
    const std::size_t need = (static_cast<std::size_t>(count) + 8) * 4;
    if (row.size() < need) row.resize(need);
    return row.data();
}

template <bool kTinted>
void portableBlend(const SpanDraw& d, const Moved& m, const Blended& b) {
    int begin, end;
    insideColumns(d, b, begin, end);
    std::fill(b.at, b.at + std::ptrdiff_t{begin} * 4, std::uint16_t{0});
    std::fill(b.at + std::ptrdiff_t{end} * 4, b.at + std::ptrdiff_t{b.count} * 4, std::uint16_t{0});
    for (int i = begin; i < end; ++i) {
        const std::ptrdiff_t c = static_cast<std::ptrdiff_t>(b.first + i);
        std::uint32_t t = m.top[c], u = m.bottom[c];
        if (kTinted) t = mulChannels(t, d.texelTint), u = mulChannels(u, d.texelTint);
        for (int k = 0; k < 4; ++k)
            b.at[4 * i + k] =
                static_cast<std::uint16_t>(channel(t, k) * m.topWeight + channel(u, k) * m.bottomWeight);
    }
}

template <SpanDraw::Op kOp>
void portableScaledSpan(const SpanDraw& d, const RowSpan& r, const Blended& b, std::uint32_t* row) {
    for (int x = r.begin; x < r.end; ++x) {
        const std::int64_t sx = r.sx + std::int64_t{d.xx} * x;
        const std::uint16_t* v = b.at + ((sx >> 16) - b.first) * 4;
        const std::uint32_t wx = static_cast<std::uint32_t>(sx >> 9) & 0x7f;
        std::uint32_t s = 0;
        for (int k = 0; k < 4; ++k) s |= ((v[k] * (128 - wx) + v[4 + k] * wx) >> 14) << (8 * k);
        store(kOp, d.opacity, s, row + x);
    }
}

using Blend = void (*)(const SpanDraw&, const Moved&, const Blended&);
using ScaledSpan = void (*)(const SpanDraw&, const RowSpan&, const Blended&, std::uint32_t*);

void scaledRows(const SpanDraw& d, std::uint32_t* target, int targetStride, int columnBegin, int columnEnd,
                int rowBegin, int rowEnd, Blend blend, ScaledSpan span) {
    for (int y = rowBegin; y < rowEnd; ++y) {
        const RowSpan r = footprint(d, y, columnBegin, columnEnd);
        Moved m;
        if (r.begin >= r.end || !movedRow(d, r, m)) continue;
        Blended b = blendedColumns(d, r);
        b.at = blendedRow(b.count);
        blend(d, m, b);
        span(d, r, b, target + static_cast<std::ptrdiff_t>(y) * targetStride);
    }
}

// A plain picture (untinted, opaque) drawn OVER or under the target at a
// whole pixel, not mirrored: every pixel's sample is one texel, so a row is
// the picture's row OVER the target's (or the target's OVER it), as pixman's
// copy loop does it.
bool isTexelDraw(const SpanDraw& d) {
    return (d.op == SpanDraw::Op::Over || d.op == SpanDraw::Op::OverReverse) && d.texelTint == 0xffffffffu &&
           d.opacity == 255 && d.xy == 0 && d.yx == 0 && d.xx == 0x10000 &&
           (d.yy == 0x10000 || d.yy == -0x10000) && ((d.x0 - 0x8000) & 0xffff) == 0 &&
           ((d.y0 - 0x8000) & 0xffff) == 0;
}

// count texels onto the pixels at out (OVER them, or under them).
using TexelsOver = void (*)(const std::uint32_t* texels, std::uint32_t* out, int count);
// count texels OVER the colour fill, into out (which is not read).
using TexelsOverFill = void (*)(const std::uint32_t* texels, std::uint32_t* out, int count,
                                std::uint32_t fill);

// The picture's texels under row y's footprint r (whole-pixel sample points).
const std::uint32_t* texelsOf(const SpanDraw& d, const RowSpan& r) {
    return d.bits + (r.sy >> 16) * d.stride + (r.sx >> 16) + r.begin;
}

void texelRows(const SpanDraw& d, std::uint32_t* target, int targetStride, int columnBegin, int columnEnd,
               int rowBegin, int rowEnd, TexelsOver over) {
    // Unturned, every row takes the same columns: only which row of texels moves.
    RowSpan r{};
    bool started = false;
    for (int y = rowBegin; y < rowEnd; ++y) {
        if (!started) {
            r = footprint(d, y, columnBegin, columnEnd);
            if (r.begin >= r.end) continue;
            started = true;
        } else {
            r.sy = static_cast<std::int64_t>(d.yy) * y + d.y0 - 0x8000;
            if (r.sy < 0 || r.sy >= std::int64_t{d.height} << 16) continue;
        }
        over(texelsOf(d, r), target + static_cast<std::ptrdiff_t>(y) * targetStride + r.begin, r.end - r.begin);
    }
}

void portableTexelsOver(const std::uint32_t* texels, std::uint32_t* out, int count) {
    for (int x = 0; x < count; ++x) {
        const std::uint32_t s = texels[x];
        if (s >= 0xff000000u)
            out[x] = s;
        else if (s)
            out[x] = addSaturated(s, mulAlpha(out[x], 255 - (s >> 24)));
    }
}

// The target's pixels OVER the texels: opaque pixels and transparent texels stay as they are.
void portableTexelsUnder(const std::uint32_t* texels, std::uint32_t* out, int count) {
    for (int x = 0; x < count; ++x) {
        const std::uint32_t d = out[x];
        if (d < 0xff000000u && texels[x]) out[x] = addSaturated(d, mulAlpha(texels[x], 255 - (d >> 24)));
    }
}

void copyTexels(const std::uint32_t* texels, std::uint32_t* out, int count) {
    std::copy(texels, texels + count, out);
}

// The two fills a frame starts from take no multiply: OVER transparent is
// the texel, OVER opaque black the texel made opaque.
bool overFillIsPlain(const std::uint32_t* texels, std::uint32_t* out, int count, std::uint32_t fill) {
    if (fill == 0) {
        std::copy(texels, texels + count, out);
        return true;
    }
    if (fill == 0xff000000u) {
        for (int x = 0; x < count; ++x) out[x] = texels[x] | 0xff000000u;
        return true;
    }
    return false;
}

void portableTexelsOverFill(const std::uint32_t* texels, std::uint32_t* out, int count, std::uint32_t fill) {
    if (overFillIsPlain(texels, out, count, fill)) return;
    for (int x = 0; x < count; ++x) {
        const std::uint32_t s = texels[x];
        out[x] = addSaturated(s, mulAlpha(fill, 255 - (s >> 24)));
    }
}

#if MAKEOVER_SPAN_X86
// x86 kernels: compiled for their instruction set whatever the build's
// baseline, run only when the CPU says it has it (see the kernel table).
// Their byte shuffles take the x86 order of a pixel's bytes in memory.
#define SPAN_AVX2 __attribute__((target("avx2")))
static_assert(std::endian::native == std::endian::little, "the x86 kernels unpack pixels little-endian");

SPAN_AVX2 inline __m256i mulUn8x16(__m256i a, __m256i b) {
    // t = a b + 128 is below 2^16, where (t + (t >> 8)) >> 8 is (t 257) >> 16: one multiply for two shifts and an add.
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(a, b), _mm256_set1_epi16(0x80));
    return _mm256_mulhi_epu16(t, _mm256_set1_epi16(0x101));
}

// 255 minus each pixel's alpha in the 16 bits of its four channels, from the
// pixels' bytes: for the pixels unpacking the low bytes gives, and the high.
SPAN_AVX2 inline __m256i inverseAlphaLow(__m256i inverted) {
    return _mm256_shuffle_epi8(inverted, _mm256_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1, 3, -1,
                                                          3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1));
}
SPAN_AVX2 inline __m256i inverseAlphaHigh(__m256i inverted) {
    return _mm256_shuffle_epi8(inverted, _mm256_setr_epi8(11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15,
                                                          -1, 11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1,
                                                          15, -1));
}

// Eight texels OVER eight pixels, on their bytes: s + d (255 - sa).
SPAN_AVX2 inline __m256i avx2TexelsOnto(__m256i s, __m256i d) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i inverted = _mm256_xor_si256(s, _mm256_set1_epi32(-1));
    const __m256i dL = mulUn8x16(_mm256_unpacklo_epi8(d, zero), inverseAlphaLow(inverted));
    const __m256i dH = mulUn8x16(_mm256_unpackhi_epi8(d, zero), inverseAlphaHigh(inverted));
    return _mm256_adds_epu8(s, _mm256_packus_epi16(dL, dH));
}

// The 0xff selector picks word 3 of each group of four, where unpacking to 16 bits leaves alpha.
SPAN_AVX2 inline __m256i alphaOf(__m256i p16) {  // each pixel's alpha in its four channels
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(p16, 0xff), 0xff);
}

// The filtered samples of eight pixels (16 bits a channel: pixels 0, 1 | 4, 5
// and 2, 3 | 6, 7, as unpacking their bytes gives) taken onto dest.
SPAN_AVX2 inline __m256i avx2Store(SpanDraw::Op op, __m256i sL, __m256i sH, __m256i dest) {
    const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(255);
    switch (op) {
        case SpanDraw::Op::Over: {
            const __m256i dL =
                mulUn8x16(_mm256_unpacklo_epi8(dest, zero), _mm256_sub_epi16(full, alphaOf(sL)));
            const __m256i dH =
                mulUn8x16(_mm256_unpackhi_epi8(dest, zero), _mm256_sub_epi16(full, alphaOf(sH)));
            return _mm256_adds_epu8(_mm256_packus_epi16(sL, sH), _mm256_packus_epi16(dL, dH));
        }
        case SpanDraw::Op::Add:
            return _mm256_adds_epu8(dest, _mm256_packus_epi16(sL, sH));
        case SpanDraw::Op::AddSelfMasked:
            sL = mulUn8x16(sL, alphaOf(sL));
            sH = mulUn8x16(sH, alphaOf(sH));
            return _mm256_adds_epu8(dest, _mm256_packus_epi16(sL, sH));
        case SpanDraw::Op::OutReverse: {
            const __m256i dL =
                mulUn8x16(_mm256_unpacklo_epi8(dest, zero), _mm256_sub_epi16(full, alphaOf(sL)));
            const __m256i dH =
                mulUn8x16(_mm256_unpackhi_epi8(dest, zero), _mm256_sub_epi16(full, alphaOf(sH)));
            return _mm256_packus_epi16(dL, dH);
        }
        case SpanDraw::Op::OverReverse: {
            const __m256i dL = _mm256_unpacklo_epi8(dest, zero), dH = _mm256_unpackhi_epi8(dest, zero);
            sL = mulUn8x16(sL, _mm256_sub_epi16(full, alphaOf(dL)));
            sH = mulUn8x16(sH, _mm256_sub_epi16(full, alphaOf(dH)));
            return _mm256_adds_epu8(dest, _mm256_packus_epi16(sL, sH));
        }
    }
    return dest;
}

// Eight filtered samples (lanes past inRow left alone) at the draw's
// opacity, taken onto the target's pixels at out by the operator.
template <SpanDraw::Op kOp>
SPAN_AVX2 inline void avx2Finish(const SpanDraw& d, __m256i sL, __m256i sH, int* out, bool whole,
                                 __m256i inRow) {
    if (d.opacity != 255) {
        const __m256i opacity = _mm256_set1_epi16(d.opacity);
        sL = mulUn8x16(sL, opacity);
        sH = mulUn8x16(sH, opacity);
    }
    if (kOp == SpanDraw::Op::Over && d.ontoTransparent) {
        // OVER transparent pixels is the sample.
        const __m256i samples = _mm256_packus_epi16(sL, sH);
        if (whole)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), samples);
        else
            _mm256_maskstore_epi32(out, inRow, samples);
        return;
    }
    if (kOp == SpanDraw::Op::Over && whole) {
        // Eight opaque samples OVER anything are the samples.
        const __m256i samples = _mm256_packus_epi16(sL, sH);
        if (_mm256_testc_si256(samples, _mm256_set1_epi32(static_cast<int>(0xff000000u)))) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), samples);
            return;
        }
    }
    const __m256i dest =
        whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out)) : _mm256_maskload_epi32(out, inRow);
    const __m256i result = avx2Store(kOp, sL, sH, dest);
    if (whole)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), result);
    else
        _mm256_maskstore_epi32(out, inRow, result);
}

// A moved picture's row, eight pixels at a time: the two rows' taps are
// plain loads (reversed for a mirrored picture), masked where a tap lies
// outside the picture, the weights the draw's. Groups whose taps are all
// transparent change nothing, whatever the operator, and are skipped.
// With kPair, two rows (see Moved::pairStride): the row of taps between
// them is loaded and summed across once for both.
template <SpanDraw::Op kOp, bool kTinted, bool kMirrored, bool kPair>
SPAN_AVX2 void avx2MovedRowOrPair(const SpanDraw& d, const Moved& m, std::uint32_t* row, int from, int to) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i reverse = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    const __m256i laneColumns = _mm256_mullo_epi32(lanes, _mm256_set1_epi32(m.step));
    const __m256i width = _mm256_set1_epi32(d.width), lastColumn = _mm256_set1_epi32(d.width - 1);
    const __m256i minusOne = _mm256_set1_epi32(-1), minusTwo = _mm256_set1_epi32(-2);
    // The filter's sum is exact, so columns may go first: each row's (left,
    // right) bytes by (128 - wx, wx) in one multiply-add of bytes (wx > 0),
    // then the (upper, lower) sums by the row weights in 32 bits.
    const __m256i wxBytes = _mm256_set1_epi16(static_cast<short>((m.wx << 8) | (128 - m.wx)));
    const __m256i wyPair = _mm256_set1_epi32(static_cast<int>((m.bottomWeight << 16) | m.topWeight));
    // At a whole-pixel position the sample is the texel itself; at a whole
    // row (and a fraction across) it is the upper row's sums.
    const bool texels = m.wx == 0 && m.topWeight == 128, wholeRow = m.topWeight == 128;
    constexpr bool tinted = kTinted;
    const __m256i tint = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(d.texelTint)), zero);
    const __m256i alphas = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    constexpr bool over = kOp == SpanDraw::Op::Over;
    constexpr bool mirrored = kMirrored;
    // A pair's second row takes the lower row of taps and the one under it.
    constexpr bool pair = kPair;
    const std::uint32_t* under = pair ? m.bottom + d.stride : m.bottom;
    for (int x = from; x < to; x += 8) {
        const int count = std::min(8, to - x);
        const bool whole = count == 8;
        // Every lane's taps inside the picture: plain loads.
        const bool inside = whole && x >= m.begin && x + 8 <= m.end;
        const __m256i inRow = _mm256_cmpgt_epi32(_mm256_set1_epi32(count), lanes);
        // Pixel k's left tap is column c + k, or c - k mirrored (loaded from c - 7 up).
        const std::ptrdiff_t c = static_cast<std::ptrdiff_t>(m.first + std::int64_t{m.step} * x);
        const std::ptrdiff_t base = mirrored ? c - 7 : c;
        __m256i leftIn = inRow, rightIn = inRow;
        if (!inside) {
            const __m256i columns = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(c)), laneColumns);
            leftIn = _mm256_and_si256(inRow, _mm256_and_si256(_mm256_cmpgt_epi32(columns, minusOne),
                                                              _mm256_cmpgt_epi32(width, columns)));
            rightIn = _mm256_and_si256(inRow, _mm256_and_si256(_mm256_cmpgt_epi32(columns, minusTwo),
                                                               _mm256_cmpgt_epi32(lastColumn, columns)));
            if (mirrored) {
                leftIn = _mm256_permutevar8x32_epi32(leftIn, reverse);
                rightIn = _mm256_permutevar8x32_epi32(rightIn, reverse);
            }
        }
        const auto load = [&](const std::uint32_t* line, std::ptrdiff_t offset, __m256i in) SPAN_AVX2 {
            const int* at = reinterpret_cast<const int*>(line + base + offset);
            const __m256i v = inside ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at))
                                     : _mm256_maskload_epi32(at, in);
            return mirrored ? _mm256_permutevar8x32_epi32(v, reverse) : v;
        };
        const auto tinting = [&](__m256i v) SPAN_AVX2 {
            if constexpr (!tinted) return v;
            return _mm256_packus_epi16(mulUn8x16(_mm256_unpacklo_epi8(v, zero), tint),
                                       mulUn8x16(_mm256_unpackhi_epi8(v, zero), tint));
        };
        const __m256i tl = load(m.top, 0, leftIn);
        __m256i sL, sH;
        if (texels) {
            if (_mm256_testz_si256(tl, tl)) continue;
            if (over && whole && !tinted && d.opacity == 255 && _mm256_testc_si256(tl, alphas)) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x), tl);  // opaque texels OVER anything
                continue;
            }
            const __m256i t = tinting(tl);
            sL = _mm256_unpacklo_epi8(t, zero);
            sH = _mm256_unpackhi_epi8(t, zero);
        } else {
            const __m256i tr = m.wx ? load(m.top, 1, rightIn) : zero;
            const __m256i bl = m.bottomWeight ? load(m.bottom, 0, leftIn) : zero;
            const __m256i br = m.bottomWeight && m.wx ? load(m.bottom, 1, rightIn) : zero;
            const __m256i ul = pair ? load(under, 0, leftIn) : zero;
            const __m256i ur = pair && m.wx ? load(under, 1, rightIn) : zero;
            const __m256i any = _mm256_or_si256(
                _mm256_or_si256(_mm256_or_si256(tl, tr), _mm256_or_si256(bl, br)), _mm256_or_si256(ul, ur));
            if (_mm256_testz_si256(any, any)) continue;
            // One row's taps across: 16 bits a channel, pixels 0, 1 | 4, 5 (low) and 2, 3 | 6, 7.
            const auto across = [&](__m256i left, __m256i right, bool high) SPAN_AVX2 {
                if (!m.wx)
                    return _mm256_slli_epi16(
                        high ? _mm256_unpackhi_epi8(left, zero) : _mm256_unpacklo_epi8(left, zero), 7);
                const __m256i pairs =
                    high ? _mm256_unpackhi_epi8(left, right) : _mm256_unpacklo_epi8(left, right);
                return _mm256_maddubs_epi16(pairs, wxBytes);
            };
            const __m256i ttl = tinting(tl), ttr = tinting(tr);
            const __m256i upperL = across(ttl, ttr, false), upperH = across(ttl, ttr, true);
            if (wholeRow) {
                // (upper 128) >> 14: the sums shifted, no weights to take.
                avx2Finish<kOp>(d, _mm256_srli_epi16(upperL, 7), _mm256_srli_epi16(upperH, 7),
                                reinterpret_cast<int*>(row + x), whole, inRow);
                continue;
            }
            const __m256i tbl = tinting(bl), tbr = tinting(br);
            const __m256i lowerL = across(tbl, tbr, false), lowerH = across(tbl, tbr, true);
            const auto down = [&](__m256i upper, __m256i lower, bool high) SPAN_AVX2 {
                const __m256i p =
                    high ? _mm256_unpackhi_epi16(upper, lower) : _mm256_unpacklo_epi16(upper, lower);
                return _mm256_srai_epi32(_mm256_madd_epi16(p, wyPair), 14);
            };
            sL = _mm256_packs_epi32(down(upperL, lowerL, false), down(upperL, lowerL, true));
            sH = _mm256_packs_epi32(down(upperH, lowerH, false), down(upperH, lowerH, true));
            if (pair) {
                const __m256i tul = tinting(ul), tur = tinting(ur);
                const __m256i underL = across(tul, tur, false), underH = across(tul, tur, true);
                avx2Finish<kOp>(d,
                                _mm256_packs_epi32(down(lowerL, underL, false), down(lowerL, underL, true)),
                                _mm256_packs_epi32(down(lowerH, underH, false), down(lowerH, underH, true)),
                                reinterpret_cast<int*>(row + m.pairStride + x), whole, inRow);
            }
        }
        avx2Finish<kOp>(d, sL, sH, reinterpret_cast<int*>(row + x), whole, inRow);
    }
}

// A row or a pair of rows, each by its own loop (a pair's second row costs
// less than a row alone only with the choice made outside the loop).
template <SpanDraw::Op kOp, bool kTinted, bool kMirrored>
SPAN_AVX2 void avx2MovedSpan(const SpanDraw& d, const Moved& m, std::uint32_t* row, int from, int to) {
    if (m.pairStride)
        avx2MovedRowOrPair<kOp, kTinted, kMirrored, true>(d, m, row, from, to);
    else
        avx2MovedRowOrPair<kOp, kTinted, kMirrored, false>(d, m, row, from, to);
}

// Eight target pixels dest (lanes past inRow left alone) erased by the
// samples' alphas a (0 .. 255, a 32-bit lane each): every channel times
// 255 - a. No tests for a of 0 or 255: the multiply gives the same pixels,
// and costs less than the branches would.
SPAN_AVX2 inline void avx2EraseBy(__m256i a, __m256i dest, int* out, bool whole, __m256i inRow) {
    const __m256i keep = _mm256_sub_epi32(_mm256_set1_epi32(255), a);
    // Each pixel's factor in its four 16-bit channels, as unpacking its bytes lays them out.
    const __m256i spreadLow = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1, 0, 1, 0,
                                               1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5);
    const __m256i spreadHigh = _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13, 8, 9,
                                                8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i result = _mm256_packus_epi16(
        mulUn8x16(_mm256_unpacklo_epi8(dest, zero), _mm256_shuffle_epi8(keep, spreadLow)),
        mulUn8x16(_mm256_unpackhi_epi8(dest, zero), _mm256_shuffle_epi8(keep, spreadHigh)));
    if (whole)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), result);
    else
        _mm256_maskstore_epi32(out, inRow, result);
}

// What the erase kernel's groups share, worked out once for the draw.
struct Avx2Erase {
    ErasePlan p;
    int width;
    bool faded;
    __m256i laneColumns, wxWords, wyWords, tintAlpha, opacity;
};

// A row's (or pair's) columns [from, to) in groups of eight. The last, at
// x = last, when it goes past the end: whole loads and stores of the target
// where they stay within the call's columns (the pixels past the end have
// transparent taps), moved back by done pixels that earlier groups have
// erased (its erase leaves them alone), or masked ones.
struct EraseRun {
    int to, last, done;
    bool lastWhole;
};

// The erase stamp's group of eight pixels x .. x + 7 in a row (or pair of
// rows), whose target pixels are not all transparent: the lines' taps are
// plain loads (reversed for a picture mirrored left to right), masked where
// a tap lies outside the picture unless it is padded; taps all transparent
// change nothing. The footprint's last group is the last (see Avx2Erase).
template <bool kTinted, bool kMirrored, bool kPair>
SPAN_AVX2 __attribute__((always_inline)) inline void avx2EraseGroup(const Avx2Erase& e, const EraseRun& run,
                                                                    const std::uint32_t* const* lines,
                                                                    std::uint32_t* const* outs, int x) {
    const ErasePlan& p = e.p;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i reverse = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    const __m256i alphas = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const bool last = x == run.last;
    const bool whole = !last || run.lastWhole;
    const int done = last ? run.done : 0;
    x -= done;
    const int count = whole ? 8 : run.to - x;
    // The lanes this group changes: done .. count - 1.
    const __m256i inRow = _mm256_andnot_si256(_mm256_cmpgt_epi32(_mm256_set1_epi32(done), lanes),
                                              _mm256_cmpgt_epi32(_mm256_set1_epi32(count), lanes));
    int* const out = reinterpret_cast<int*>(outs[0] + x);
    int* const pairOut = reinterpret_cast<int*>(outs[kPair ? 1 : 0] + x);
    const auto dest = [&](const int* at) SPAN_AVX2 {
        return whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at))
                     : _mm256_maskload_epi32(at, inRow);
    };
    // Pixel k's left tap is column c + k, or c - k mirrored (loaded from c - 7 up).
    const std::ptrdiff_t c = static_cast<std::ptrdiff_t>(p.first + std::int64_t{p.step} * x);
    const std::ptrdiff_t base = kMirrored ? c - 7 : c;
    const bool inside = p.padded || (x >= p.insideBegin && x + 8 <= p.insideEnd);
    __m256i leftIn = inRow, rightIn = inRow;
    if (!inside) {
        const __m256i columns = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(c)), e.laneColumns);
        leftIn = _mm256_and_si256(inRow,
                                  _mm256_and_si256(_mm256_cmpgt_epi32(columns, _mm256_set1_epi32(-1)),
                                                   _mm256_cmpgt_epi32(_mm256_set1_epi32(e.width), columns)));
        rightIn = _mm256_and_si256(
            inRow, _mm256_and_si256(_mm256_cmpgt_epi32(columns, _mm256_set1_epi32(-2)),
                                    _mm256_cmpgt_epi32(_mm256_set1_epi32(e.width - 1), columns)));
        if (kMirrored) {
            leftIn = _mm256_permutevar8x32_epi32(leftIn, reverse);
            rightIn = _mm256_permutevar8x32_epi32(rightIn, reverse);
        }
    }
    const auto load = [&](const std::uint32_t* line, std::ptrdiff_t offset, __m256i in) SPAN_AVX2 {
        const int* at = reinterpret_cast<const int*>(line + base + offset);
        const __m256i v =
            inside ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)) : _mm256_maskload_epi32(at, in);
        return kMirrored ? _mm256_permutevar8x32_epi32(v, reverse) : v;
    };
    const __m256i l0 = load(lines[0], 0, leftIn), r0 = load(lines[0], 1, rightIn);
    const __m256i l1 = load(lines[1], 0, leftIn), r1 = load(lines[1], 1, rightIn);
    const __m256i l2 = kPair ? load(lines[2], 0, leftIn) : zero,
                  r2 = kPair ? load(lines[2], 1, rightIn) : zero;
    const __m256i any = _mm256_or_si256(_mm256_or_si256(_mm256_or_si256(l0, r0), _mm256_or_si256(l1, r1)),
                                        _mm256_or_si256(l2, r2));
    if (_mm256_testz_si256(any, alphas)) return;
    // A line's (left, right) alphas as two 16-bit words, across by (128 - wx, wx).
    const auto across = [&](__m256i left, __m256i right) SPAN_AVX2 {
        __m256i pairs = _mm256_or_si256(_mm256_srli_epi32(left, 24),
                                        _mm256_srli_epi32(_mm256_and_si256(right, alphas), 8));
        if constexpr (kTinted) pairs = mulUn8x16(pairs, e.tintAlpha);
        return _mm256_madd_epi16(pairs, e.wxWords);
    };
    // Two lines' sums down by (128 - wy, wy): the samples' alphas.
    const auto down = [&](__m256i upper, __m256i lower) SPAN_AVX2 {
        __m256i a = _mm256_srli_epi32(
            _mm256_madd_epi16(_mm256_or_si256(upper, _mm256_slli_epi32(lower, 16)), e.wyWords), 14);
        if (done) a = _mm256_and_si256(a, inRow);  // its taps' lanes may be plain loads
        return e.faded ? mulUn8x16(a, e.opacity) : a;
    };
    const __m256i upper = across(l0, r0), middle = across(l1, r1);
    avx2EraseBy(down(upper, middle), dest(out), out, whole, inRow);
    if (kPair) avx2EraseBy(down(middle, across(l2, r2)), dest(pairOut), pairOut, whole, inRow);
}

// A row (or pair of rows) of the erase stamp, up to 64 groups at a time:
// first, without a branch, which of them have a target pixel that is not
// transparent (erasing what is transparent changes nothing); then those alone.
template <bool kTinted, bool kMirrored, bool kPair>
SPAN_AVX2 void avx2EraseLines(const Avx2Erase& e, const std::uint32_t* const* lines,
                              std::uint32_t* const* outs, int begin, int end) {
    EraseRun run;
    run.to = end;
    run.last = begin + (end - 1 - begin) / 8 * 8;
    run.done = std::max(0, run.last + 8 - e.p.columnEnd);
    run.lastWhole = run.last - run.done >= e.p.columnBegin;
    if (!run.lastWhole) run.done = 0;
    const auto live = [&](int x, bool whole, __m256i in) SPAN_AVX2 {
        const auto at = [&](const std::uint32_t* row) SPAN_AVX2 {
            const int* p = reinterpret_cast<const int*>(row + x);
            return whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))
                         : _mm256_maskload_epi32(p, in);
        };
        const __m256i v = kPair ? _mm256_or_si256(at(outs[0]), at(outs[1])) : at(outs[0]);
        return std::uint64_t{!_mm256_testz_si256(v, v)};
    };
    for (int from = begin; from < end; from += 64 * 8) {
        const int to = std::min(end, from + 64 * 8);
        std::uint64_t groups = 0;
        int x = from, g = 0;
        for (; x + 8 <= to; x += 8, ++g) groups |= live(x, true, _mm256_setzero_si256()) << g;
        if (x < to)
            groups |= (run.lastWhole
                           ? live(x - run.done, true, _mm256_setzero_si256())
                           : live(x, false, _mm256_cmpgt_epi32(_mm256_set1_epi32(to - x),
                                                               _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7))))
                      << g;
        for (; groups; groups &= groups - 1)
            avx2EraseGroup<kTinted, kMirrored, kPair>(e, run, lines, outs, from + 8 * std::countr_zero(groups));
    }
}

template <bool kTinted, bool kMirrored>
SPAN_AVX2 void avx2ErasedRows(const SpanDraw& d, std::uint32_t* target, int targetStride, int columnBegin,
                              int columnEnd, int rowBegin, int rowEnd) {
    Avx2Erase e;
    if (!erasePlan(d, columnBegin, columnEnd, rowBegin, rowEnd, e.p)) return;
    e.width = d.width;
    e.faded = d.opacity != 255;
    e.laneColumns =
        _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(e.p.step));
    e.wxWords = _mm256_set1_epi32(static_cast<int>((e.p.wx << 16) | (128 - e.p.wx)));
    e.wyWords = _mm256_set1_epi32(static_cast<int>((e.p.wy << 16) | (128 - e.p.wy)));
    e.tintAlpha = _mm256_set1_epi16(static_cast<short>(d.texelTint >> 24));
    e.opacity = _mm256_set1_epi16(d.opacity);
    eraseRows(d, e.p, target, targetStride,
              [&](const std::uint32_t* const* lines, std::uint32_t* const* outs, int count, int from, int to) {
                  (count == 2 ? avx2EraseLines<kTinted, kMirrored, true>
                              : avx2EraseLines<kTinted, kMirrored, false>)(e, lines, outs, from, to);
              });
}

void avx2Erased(const SpanDraw& d, std::uint32_t* target, int targetStride, int columnBegin, int columnEnd,
                int rowBegin, int rowEnd) {
    const bool tinted = d.texelTint != 0xffffffffu, mirrored = d.xx < 0;
    const Rows rows = tinted ? (mirrored ? avx2ErasedRows<true, true> : avx2ErasedRows<true, false>)
                             : (mirrored ? avx2ErasedRows<false, true> : avx2ErasedRows<false, false>);
    rows(d, target, targetStride, columnBegin, columnEnd, rowBegin, rowEnd);
}

// A whole-pixel row of count pixels at out, eight at a time by eight(x),
// which gives pixels x .. x + 7 from the texels and the target's pixels as
// they were. A row that ends in part of a group takes its last eight pixels
// too, worked out before the last whole group is stored and stored after
// it, over some pixels with the same values: no masked store, slow on some
// CPUs, and the row still read in order. Under eight, short(mask).
template <class Eight, class Short>
SPAN_AVX2 __attribute__((always_inline)) inline void avx2Texels(std::uint32_t* out, int count, Eight&& eight,
                                                                 Short&& shortRow) {
    if (count < 8) {
        if (count > 0)
            shortRow(_mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
        return;
    }
    const auto store = [out](int x, __m256i v) SPAN_AVX2 {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), v);
    };
    int x = 0;
    for (; x + 16 <= count; x += 8) store(x, eight(x));
    const __m256i group = eight(x);
    if (x + 8 == count) return store(x, group);
    const __m256i last = eight(count - 8);  // its pixels not yet stored to: as they were
    store(x, group);
    store(count - 8, last);
}

// A whole-pixel row under the target (the target OVER the texels), eight at
// a time: opaque groups of the target and transparent ones of texels change nothing.
SPAN_AVX2 void avx2TexelsUnder(const std::uint32_t* texels, std::uint32_t* out, int count) {
    const __m256i alphas = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const auto under = [&](int x) SPAN_AVX2 {
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + x));
        if (_mm256_testc_si256(d, alphas)) return d;
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + x));
        return _mm256_testz_si256(s, s) ? d : avx2TexelsOnto(d, s);
    };
    avx2Texels(out, count, under, [&](__m256i in) SPAN_AVX2 {
        int* at = reinterpret_cast<int*>(out);
        const __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(texels), in);
        _mm256_maskstore_epi32(at, in, avx2TexelsOnto(_mm256_maskload_epi32(at, in), s));
    });
}

// A whole-pixel row OVER the target, eight texels at a time: transparent
// groups change nothing, opaque ones are copied.
SPAN_AVX2 void avx2TexelsOver(const std::uint32_t* texels, std::uint32_t* out, int count) {
    const __m256i alphas = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const auto over = [&](int x) SPAN_AVX2 {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + x));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + x));
        // Alphas neither all 0 nor all 255, the usual group: one test.
        if (_mm256_testnzc_si256(s, alphas)) return avx2TexelsOnto(s, d);
        if (_mm256_testz_si256(s, s)) return d;
        return _mm256_testc_si256(s, alphas) ? s : avx2TexelsOnto(s, d);
    };
    avx2Texels(out, count, over, [&](__m256i in) SPAN_AVX2 {
        const __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(texels), in);
        int* at = reinterpret_cast<int*>(out);
        _mm256_maskstore_epi32(at, in, avx2TexelsOnto(s, _mm256_maskload_epi32(at, in)));
    });
}

SPAN_AVX2 void avx2TexelsOverFill(const std::uint32_t* texels, std::uint32_t* out, int count,
                                  std::uint32_t fill) {
    if (overFillIsPlain(texels, out, count, fill)) return;
    const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(255);
    const __m256i fill16 = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(fill)), zero);
    // s + fill x (255 - s's alpha), as OVER onto the fill.
    const auto over = [&](__m256i s) SPAN_AVX2 {
        const __m256i fL = mulUn8x16(fill16, _mm256_sub_epi16(full, alphaOf(_mm256_unpacklo_epi8(s, zero))));
        const __m256i fH = mulUn8x16(fill16, _mm256_sub_epi16(full, alphaOf(_mm256_unpackhi_epi8(s, zero))));
        return _mm256_adds_epu8(s, _mm256_packus_epi16(fL, fH));
    };
    avx2Texels(
        out, count,
        [&](int x) SPAN_AVX2 { return over(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + x))); },
        [&](__m256i in) SPAN_AVX2 {
            _mm256_maskstore_epi32(reinterpret_cast<int*>(out), in,
                                   over(_mm256_maskload_epi32(reinterpret_cast<const int*>(texels), in)));
        });
}

template <bool kTinted>
SPAN_AVX2 void avx2Blend(const SpanDraw& d, const Moved& m, const Blended& b) {
    int begin, end;
    insideColumns(d, b, begin, end);
    std::fill(b.at, b.at + std::ptrdiff_t{begin} * 4, std::uint16_t{0});
    std::fill(b.at + std::ptrdiff_t{end} * 4, b.at + std::ptrdiff_t{b.count} * 4, std::uint16_t{0});
    const __m256i wt = _mm256_set1_epi16(static_cast<short>(m.topWeight));
    const __m256i wb = _mm256_set1_epi16(static_cast<short>(m.bottomWeight));
    const __m256i tint = _mm256_cvtepu8_epi16(_mm_set1_epi32(static_cast<int>(d.texelTint)));
    int i = begin;
    for (; i + 4 <= end; i += 4) {
        const std::ptrdiff_t c = static_cast<std::ptrdiff_t>(b.first + i);
        __m256i t = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m.top + c)));
        __m256i u = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m.bottom + c)));
        if constexpr (kTinted) t = mulUn8x16(t, tint), u = mulUn8x16(u, tint);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(b.at + std::ptrdiff_t{i} * 4),
                            _mm256_add_epi16(_mm256_mullo_epi16(t, wt), _mm256_mullo_epi16(u, wb)));
    }
    if (i < end) {
        Blended rest = b;
        rest.first = b.first + i;
        rest.count = end - i;
        rest.at = b.at + std::ptrdiff_t{i} * 4;
        portableBlend<kTinted>(d, m, rest);
    }
}

// Eight pixels at a time: each pair (k, k + 4) loads its two blended
// columns in one 16-byte load a pixel, as the turned kernel's taps.
template <SpanDraw::Op kOp>
SPAN_AVX2 void avx2ScaledSpan(const SpanDraw& d, const RowSpan& r, const Blended& b, std::uint32_t* row) {
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i weightMask = _mm256_set1_epi32(0x7f), w128 = _mm256_set1_epi32(128);
    const __m256i interleave = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15, 0, 1, 8,
                                                9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
    const __m256i pickBase = _mm256_setr_epi32(0, 0, 0, 0, 4, 4, 4, 4);
    // As in the turned kernel, eight pixels' step is taken modulo 2^32:
    // every lane inside the row ends on a sample point that fits.
    const __m256i stepX = _mm256_set1_epi32(static_cast<std::int32_t>(std::int64_t{d.xx} * 8));
    const __m256i laneX = _mm256_mullo_epi32(lanes, _mm256_set1_epi32(d.xx));
    // Sample points relative to the blended row's first column, so the lanes' columns are its indices.
    const std::int64_t origin = b.first << 16;
    __m256i sx = _mm256_add_epi32(
        _mm256_set1_epi32(static_cast<std::int32_t>(r.sx + std::int64_t{d.xx} * r.begin - origin)), laneX);
    const auto* columns = reinterpret_cast<const std::uint8_t*>(b.at);
    for (int x = r.begin; x < r.end; x += 8) {
        const bool whole = x + 8 <= r.end;
        const __m256i inRow = _mm256_cmpgt_epi32(_mm256_set1_epi32(r.end - x), lanes);
        const __m256i at = _mm256_and_si256(_mm256_slli_epi32(_mm256_srai_epi32(sx, 16), 3), inRow);
        const __m256i wx = _mm256_and_si256(_mm256_srli_epi32(sx, 9), weightMask);
        sx = _mm256_add_epi32(sx, stepX);
        alignas(32) int offset[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(offset), at);
        const __m256i wxPair = _mm256_or_si256(_mm256_slli_epi32(wx, 16), _mm256_sub_epi32(w128, wx));
        __m256i part[4];
        for (int k = 0; k < 4; ++k) {
            const __m256i v = _mm256_inserti128_si256(
                _mm256_castsi128_si256(
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + offset[k]))),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + offset[k + 4])), 1);
            const __m256i pick = _mm256_add_epi32(pickBase, _mm256_set1_epi32(k));
            part[k] = _mm256_srai_epi32(_mm256_madd_epi16(_mm256_shuffle_epi8(v, interleave),
                                                          _mm256_permutevar8x32_epi32(wxPair, pick)),
                                        14);
        }
        avx2Finish<kOp>(d, _mm256_packs_epi32(part[0], part[1]), _mm256_packs_epi32(part[2], part[3]),
                        reinterpret_cast<int*>(row + x), whole, inRow);
    }
}

// The moved kernel built for this draw's operator, tint and mirror.
MovedSpan avx2MovedSpanFor(const SpanDraw& d) {
    const bool tinted = d.texelTint != 0xffffffffu, mirrored = d.xx < 0;
    return forOp(d.op, [&](auto op) -> MovedSpan {
        if (tinted)
            return mirrored ? avx2MovedSpan<op.value, true, true> : avx2MovedSpan<op.value, true, false>;
        return mirrored ? avx2MovedSpan<op.value, false, true> : avx2MovedSpan<op.value, false, false>;
    });
}

// Aligned to a cache line: where the linker happened to put it moved the
// frame's figures by a few per cent.
template <SpanDraw::Op kOp, bool kTinted, bool kQuads>
SPAN_AVX2 __attribute__((aligned(64))) void avx2TurnedRows(const SpanDraw& d, std::uint32_t* target,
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
    const __m256i w128x16 = _mm256_set1_epi16(128);
    // Each pixel's 32-bit weight copied into its four 16-bit channels, for the
    // low and high halves that unpacking bytes gives.
    const __m256i spreadLow = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1, 0, 1, 0,
                                               1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5);
    const __m256i spreadHigh = _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13, 8, 9,
                                                8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13);
    constexpr bool tinted = kTinted;
    const __m256i tint = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(d.texelTint)), zero);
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
            if constexpr (kQuads) {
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
                    if constexpr (tinted) {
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
                if constexpr (tinted) {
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
            avx2Finish<kOp>(d, sL, sH, reinterpret_cast<int*>(row + x), whole, inRow);
        }
    }
}

// The turned kernel built for this draw's operator, tint and taps.
Rows avx2TurnedRowsFor(const SpanDraw& d) {
    const bool tinted = d.texelTint != 0xffffffffu, quads = d.quads != nullptr;
    return forOp(d.op, [&](auto op) -> Rows {
        if (tinted)
            return quads ? avx2TurnedRows<op.value, true, true> : avx2TurnedRows<op.value, true, false>;
        return quads ? avx2TurnedRows<op.value, false, true> : avx2TurnedRows<op.value, false, false>;
    });
}

void avx2MovedRows(const SpanDraw& d, std::uint32_t* target, int targetStride, int columnBegin, int columnEnd,
                   int rowBegin, int rowEnd) {
    movedRows(d, target, targetStride, columnBegin, columnEnd, rowBegin, rowEnd, true, avx2MovedSpanFor(d));
}

void avx2OtherRows(const SpanDraw& d, std::uint32_t* target, int targetStride, int columnBegin, int columnEnd,
                   int rowBegin, int rowEnd) {
    avx2TurnedRowsFor(d)(d, target, targetStride, columnBegin, columnEnd, rowBegin, rowEnd);
}

struct Avx2Loops {
    static constexpr TexelsOver texelsOver = avx2TexelsOver, texelsUnder = avx2TexelsUnder;
    static constexpr Blend plainBlend = avx2Blend<false>, tintedBlend = avx2Blend<true>;
    template <SpanDraw::Op kOp>
    static constexpr ScaledSpan scaledSpan = avx2ScaledSpan<kOp>;
    static constexpr Rows movedRows = avx2MovedRows, erasedRows = avx2Erased, turnedRows = avx2OtherRows;
};

bool cpuHasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#endif  // MAKEOVER_SPAN_X86

// The reference, a pixel at a time.
void referenceRows(const SpanDraw& d, std::uint32_t* target, int targetStride, int columnBegin, int columnEnd,
                   int rowBegin, int rowEnd) {
    for (int y = rowBegin; y < rowEnd; ++y) {
        const RowSpan r = footprint(d, y, columnBegin, columnEnd);
        scalarRow(d, target + static_cast<std::ptrdiff_t>(y) * targetStride, r, r.begin);
    }
}

// Every kernel's rows, with its own loops K for each case: a plain picture
// at a whole pixel, a scaled one, a moved one, and the rest.
template <class K>
void kernelRows(const SpanDraw& d, std::uint32_t* target, int targetStride, int columnBegin, int columnEnd,
                int rowBegin, int rowEnd) {
    if (isTexelDraw(d)) {
        // OVER pixels known to be transparent is the texels themselves.
        const TexelsOver over = d.op == SpanDraw::Op::OverReverse ? K::texelsUnder
                                : d.ontoTransparent               ? copyTexels
                                                                  : K::texelsOver;
        texelRows(d, target, targetStride, columnBegin, columnEnd, rowBegin, rowEnd, over);
    } else if (isScale(d)) {
        const ScaledSpan span =
            forOp(d.op, [](auto op) -> ScaledSpan { return K::template scaledSpan<op.value>; });
        scaledRows(d, target, targetStride, columnBegin, columnEnd, rowBegin, rowEnd,
                   d.texelTint != 0xffffffffu ? K::tintedBlend : K::plainBlend, span);
    } else if (isMove(d)) {
        (d.op == SpanDraw::Op::OutReverse ? K::erasedRows : K::movedRows)(
            d, target, targetStride, columnBegin, columnEnd, rowBegin, rowEnd);
    } else {
        K::turnedRows(d, target, targetStride, columnBegin, columnEnd, rowBegin, rowEnd);
    }
}

// The portable kernel: its own loops, the rest by the reference.
struct PortableLoops {
    static constexpr TexelsOver texelsOver = portableTexelsOver, texelsUnder = portableTexelsUnder;
    static constexpr Blend plainBlend = portableBlend<false>, tintedBlend = portableBlend<true>;
    template <SpanDraw::Op kOp>
    static constexpr ScaledSpan scaledSpan = portableScaledSpan<kOp>;
    static constexpr Rows movedRows = portableMovedRows, erasedRows = portableErased,
                          turnedRows = referenceRows;
};

// Every kernel, the one place that knows which a build has and which this
// CPU runs. A new kernel is a row here, under its target's guard.
struct Kernel {
    SpanKernel kernel;
    Rows rows;
    TexelsOverFill overFill;  // a plain whole-pixel row OVER a fill
    bool (*runs)();           // on this CPU
};
constexpr Kernel kKernels[] = {
    {SpanKernel::Portable, kernelRows<PortableLoops>, portableTexelsOverFill, [] { return true; }},
#if MAKEOVER_SPAN_X86
    {SpanKernel::Avx2, kernelRows<Avx2Loops>, avx2TexelsOverFill, [] { return cpuHasAvx2(); }},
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
// Atomic, so it can be switched on one thread while others read it. It affects what
// spanCompositorEnabled reports and nothing else here: compositeSpans does not look at it.
std::atomic<bool> enabled{true};

const Kernel& current() {
    const Kernel* k = chosen.load(std::memory_order_relaxed);
    return k ? *k : *bestKernel();
}

}  // namespace

// Copies the four taps of each possible top-left position side by side, so that avx2Rows needs one
// load a pixel instead of four gathers. It costs about four times the picture's memory: 3 x 2
// texels make 4 * 3 = 12 groups, 48 words. The result is a snapshot and must be built again when
// the texels change.
std::vector<std::uint32_t> buildSpanQuads(const std::uint32_t* bits, int width, int height, int stride) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width + 1) * (height + 1) * 4);
    // Carries just the fields texel reads, so that the border groups get their zeros from the same
    // bounds test as the scalar path.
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

std::vector<std::uint32_t> buildSpanPadded(const std::uint32_t* bits, int width, int height, int stride) {
    const std::ptrdiff_t paddedStride = width + 2 * kSpanMargin, texels = paddedStride * (height + 2);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(texels + 2 * (height + 2)), 0);
    std::uint32_t* columns = out.data() + texels;
    columns[0] = columns[2 * (height + 1)] = static_cast<std::uint32_t>(width);
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* row = bits + static_cast<std::ptrdiff_t>(y) * stride;
        std::copy_n(row, width, out.begin() + (y + 1) * paddedStride + kSpanMargin);
        int first = 0, end = width;
        while (first < width && row[first] < 0x01000000u) ++first;
        while (end > first && row[end - 1] < 0x01000000u) --end;
        columns[2 * (y + 1)] = static_cast<std::uint32_t>(first < end ? first : width);
        columns[2 * (y + 1) + 1] = static_cast<std::uint32_t>(first < end ? end : 0);
    }
    return out;
}

void readPadded(SpanDraw& draw, const std::uint32_t* padded) {
    draw.stride = draw.width + 2 * kSpanMargin;
    draw.bits = padded + draw.stride + kSpanMargin;
    draw.margin = kSpanMargin;
    draw.alphaColumns = padded + static_cast<std::ptrdiff_t>(draw.stride) * (draw.height + 2);
}

// Only the first two rows of m are used, so the transform must be affine; a perspective row would
// be ignored. At a scale of 2 with no offset, x0 becomes 0x10000: pixel 0 samples at texel
// coordinate 1.0, and after footprint's half texel that is an even mix of texels 0 and 1.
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

// begin and end go in as the column limits and come back narrowed, equal when the row misses the
// picture; both must be set before the call.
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

void compositeSpansOntoFill(const SpanDraw& draw, std::uint32_t fill, std::uint32_t* target, int targetStride,
                            int columnBegin, int columnEnd, int rowBegin, int rowEnd) {
    const Kernel& k = current();
    const auto fillRow = [&](int y, int begin, int end) {
        std::uint32_t* row = target + static_cast<std::ptrdiff_t>(y) * targetStride;
        std::fill(row + begin, row + end, fill);
    };
    if (draw.op != SpanDraw::Op::Over || !isTexelDraw(draw)) {
        for (int y = rowBegin; y < rowEnd; ++y) fillRow(y, columnBegin, columnEnd);
        k.rows(draw, target, targetStride, columnBegin, columnEnd, rowBegin, rowEnd);
        return;
    }
    // Unturned, every row the picture meets takes the same columns.
    RowSpan r{};
    bool started = false;
    for (int y = rowBegin; y < rowEnd; ++y) {
        if (!started) {
            r = footprint(draw, y, columnBegin, columnEnd);
            started = r.begin < r.end;
        } else {
            r.sy = static_cast<std::int64_t>(draw.yy) * y + draw.y0 - 0x8000;
        }
        if (!started || r.sy < 0 || r.sy >= std::int64_t{draw.height} << 16) {
            fillRow(y, columnBegin, columnEnd);
            continue;
        }
        fillRow(y, columnBegin, r.begin);
        k.overFill(texelsOf(draw, r), target + static_cast<std::ptrdiff_t>(y) * targetStride + r.begin,
                   r.end - r.begin, fill);
        fillRow(y, r.end, columnEnd);
    }
}

void compositeSpansScalar(const SpanDraw& draw, std::uint32_t* target, int targetStride, int columnBegin,
                          int columnEnd, int rowBegin, int rowEnd) {
    referenceRows(draw, target, targetStride, columnBegin, columnEnd, rowBegin, rowEnd);
}

}  // namespace engine
