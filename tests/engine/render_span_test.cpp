// The span compositor against pixman, bit for bit, with every kernel this
// build and CPU run: random pictures under random turns, scales, mirrors and
// moves, each operator, tint and opacity, composited over a whole random
// target both ways (its taps gathered, and grouped in fours beforehand);
// pictures shrunk onto the tiniest frames; which kernel a build takes.
#include <gtest/gtest.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/render/Canvas.h"
#include "engine/render/SpanCompositor.h"
#include "engine/render/Texture.h"

namespace {

using engine::SpanDraw;
using engine::SpanKernel;

// The kernels that run here, each in turn; the best one again afterwards.
std::vector<SpanKernel> kernelsThatRun() {
    std::vector<SpanKernel> out;
    for (SpanKernel k : {SpanKernel::Portable, SpanKernel::Avx2})
        if (engine::spanKernelRuns(k)) out.push_back(k);
    return out;
}

struct KernelChoice {
    const SpanKernel best = engine::spanKernel();
    explicit KernelChoice(SpanKernel k) { EXPECT_TRUE(engine::setSpanKernel(k)); }
    ~KernelChoice() { engine::setSpanKernel(best); }
};

// Width, height and row stride of the square target, in pixels.
constexpr int kTarget = 48;

// Premultiplied pixels: runs of transparent, opaque and in-between texels.
std::vector<std::uint32_t> randomPixels(std::mt19937& rng, std::size_t n) {
    std::vector<std::uint32_t> out(n);
    std::uniform_int_distribution<int> byte(0, 255), kind(0, 3);
    for (auto& p : out) {
        // Each pixel picks its kind independently: a quarter are clear, a quarter opaque, and the
        // other half take a random alpha.
        const int k = kind(rng);
        const std::uint32_t a = k == 0 ? 0 : k == 1 ? 255 : static_cast<std::uint32_t>(byte(rng));
        // Scaling by alpha keeps a colour from exceeding it, as premultiplied pixels require: byte
        // 200 at alpha 128 becomes 100. A clear pixel gets zero colours.
        auto c = [&] { return a ? static_cast<std::uint32_t>(byte(rng)) * a / 255 : 0; };
        p = (a << 24) | (c() << 16) | (c() << 8) | c();
    }
    return out;
}

// One draw, described once and handed to both sides. The transform runs from target to picture,
// the direction in which pixman samples.
struct Case {
    int width, height;
    pixman_transform_t transform;
    SpanDraw::Op op;
    bool tinted;
    std::uint32_t tint;  // ARGB multiplier of every texel
    std::uint8_t opacity;
};

Case randomCase(std::mt19937& rng) {
    std::uniform_real_distribution<double> unit(0, 1);
    std::uniform_int_distribution<int> side(1, 40), byte(0, 255), op(0, 4);
    Case c{};
    c.width = side(rng);
    c.height = side(rng);
    // Picture to target: scale (sometimes mirrored, sometimes far up or down), turn, move.
    const double sx = (0.15 + 3.5 * unit(rng) * unit(rng)) * (unit(rng) < 0.2 ? -1 : 1);
    const double sy = unit(rng) < 0.3 ? std::fabs(sx) : 0.15 + 3.5 * unit(rng) * unit(rng);
    const double turn = unit(rng) < 0.15 ? 0 : unit(rng) * 2 * M_PI;
    const double cs = std::cos(turn), sn = std::sin(turn);
    const double a = cs * sx, b = sn * sx, cc = -sn * sy, d = cs * sy;
    const double tx = unit(rng) * kTarget, ty = unit(rng) * kTarget;
    const double det = a * d - b * cc;
    pixman_f_transform ft{};
    ft.m[0][0] = d / det;
    ft.m[0][1] = -cc / det;
    ft.m[1][0] = -b / det;
    ft.m[1][1] = a / det;
    ft.m[0][2] = -(ft.m[0][0] * tx + ft.m[0][1] * ty);
    ft.m[1][2] = -(ft.m[1][0] * tx + ft.m[1][1] * ty);
    ft.m[2][2] = 1;
    pixman_transform_from_pixman_f_transform(&c.transform, &ft);
    c.op = static_cast<SpanDraw::Op>(op(rng));
    c.tinted = unit(rng) < 0.4;
    if (c.tinted) {
        const std::uint32_t alpha = static_cast<std::uint32_t>(byte(rng));
        c.tint = (alpha << 24) | (static_cast<std::uint32_t>(byte(rng)) * alpha / 255 << 16) |
                 (static_cast<std::uint32_t>(byte(rng)) * alpha / 255 << 8) |
                 static_cast<std::uint32_t>(byte(rng)) * alpha / 255;
    }
    c.opacity = unit(rng) < 0.5 ? 255 : static_cast<std::uint8_t>(byte(rng));
    return c;
}

// The image borrows the vector's memory, so the vector must outlive it, and drawing into the image
// writes the vector. pixman wants the stride in bytes, hence the 4.
pixman_image_t* wrap(std::vector<std::uint32_t>& bits, int w, int h) {
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, bits.data(), w * 4);
}

// What the renderer asks of pixman for this draw: a tinted copy when tinted
// (or when the picture must be its own mask at an opacity), a solid mask for
// a plain opacity, the picture itself as mask for (SRC_ALPHA, ONE).
// The target is kTarget square unless given; only the box is composited.
struct Box {
    int width = kTarget, height = kTarget;
    int x0 = 0, y0 = 0, x1 = kTarget, y1 = kTarget;
};

pixman_op_t pixmanOp(SpanDraw::Op op) {
    switch (op) {
        case SpanDraw::Op::Over:
            return PIXMAN_OP_OVER;
        case SpanDraw::Op::OutReverse:
            return PIXMAN_OP_OUT_REVERSE;
        case SpanDraw::Op::OverReverse:
            return PIXMAN_OP_OVER_REVERSE;
        default:
            return PIXMAN_OP_ADD;
    }
}

void throughPixman(const Case& c, std::vector<std::uint32_t> picture, std::vector<std::uint32_t>& target,
                   const Box& box = {}) {
    const bool selfMasked = c.op == SpanDraw::Op::AddSelfMasked;
    pixman_image_t* src = wrap(picture, c.width, c.height);
    if (c.tinted) {
        auto part = [&](int shift) { return static_cast<std::uint16_t>(((c.tint >> shift) & 0xff) * 257); };
        const pixman_color_t tint{part(16), part(8), part(0), part(24)};
        pixman_image_t* multiplier = pixman_image_create_solid_fill(&tint);
        pixman_image_set_component_alpha(multiplier, 1);
        pixman_image_composite32(PIXMAN_OP_SRC, src, multiplier, src, 0, 0, 0, 0, 0, 0, c.width, c.height);
        pixman_image_unref(multiplier);
    }
    pixman_image_set_transform(src, &c.transform);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_t* mask = nullptr;
    if (selfMasked) {
        mask = pixman_image_ref(src);
    } else if (c.opacity != 255) {
        const pixman_color_t alpha{0, 0, 0, static_cast<std::uint16_t>(c.opacity * 257)};
        mask = pixman_image_create_solid_fill(&alpha);
    }
    pixman_image_t* dst = wrap(target, box.width, box.height);
    pixman_image_composite32(pixmanOp(c.op), src, mask, dst, box.x0, box.y0, box.x0, box.y0, box.x0, box.y0,
                             box.x1 - box.x0, box.y1 - box.y0);
    pixman_image_unref(dst);
    if (mask) pixman_image_unref(mask);
    pixman_image_unref(src);
}

// The result points into the picture, which must outlive it. The stride here counts pixels, unlike
// the bytes in wrap().
SpanDraw spanDraw(const Case& c, const std::vector<std::uint32_t>& picture) {
    SpanDraw d;
    d.bits = picture.data();
    d.width = c.width;
    d.height = c.height;
    d.stride = c.width;
    engine::setSpanTransform(d, c.transform.matrix);
    d.op = c.op;
    if (c.tinted) d.texelTint = c.tint;
    // throughPixman() ignores the opacity for a self-masked draw, so it is set to full here to
    // describe the same draw.
    d.opacity = c.op == SpanDraw::Op::AddSelfMasked ? 255 : c.opacity;
    return d;
}

int differences(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

// The reference and every kernel that runs here composite d over base, within
// box of a kTarget-wide target, as pixman did (want).
void expectPixmans(const SpanDraw& d, const std::vector<std::uint32_t>& base,
                   const std::vector<std::uint32_t>& want, const Box& box) {
    std::vector<std::uint32_t> reference = base;
    engine::compositeSpansScalar(d, reference.data(), kTarget, box.x0, box.x1, box.y0, box.y1);
    ASSERT_EQ(differences(reference, want), 0) << "the reference";
    for (SpanKernel kernel : kernelsThatRun()) {
        KernelChoice chosen(kernel);
        std::vector<std::uint32_t> got = base;
        engine::compositeSpans(d, got.data(), kTarget, box.x0, box.x1, box.y0, box.y1);
        ASSERT_EQ(differences(got, want), 0) << engine::spanKernelName(kernel);
    }
}

TEST(RenderSpan, SamplePointsArePixmansForEveryPixel) {
    std::mt19937 rng(7);
    for (int i = 0; i < 200; ++i) {
        const Case c = randomCase(rng);
        SpanDraw d;
        engine::setSpanTransform(d, c.transform.matrix);
        for (int y : {0, 5, kTarget - 1})
            for (int x : {0, 17, kTarget - 1}) {
                pixman_vector_t v{{pixman_int_to_fixed(x) + pixman_fixed_1 / 2,
                                   pixman_int_to_fixed(y) + pixman_fixed_1 / 2, pixman_fixed_1}};
                ASSERT_TRUE(pixman_transform_point_3d(&c.transform, &v));
                // The sum uses whole pixel numbers while pixman is given pixel centres, so x0 and
                // y0 must already contain the half-pixel step. For an identity matrix at x 17, 17
                // * 65536 + 32768 gives 17.5 in fixed point. The 64-bit products keep the check
                // itself from overflowing.
                EXPECT_EQ(std::int64_t{d.xx} * x + std::int64_t{d.xy} * y + d.x0, v.vector[0]);
                EXPECT_EQ(std::int64_t{d.yx} * x + std::int64_t{d.yy} * y + d.y0, v.vector[1]);
            }
    }
}

TEST(RenderSpan, PixelsArePixmansBitForBit) {
    for (SpanKernel kernel : kernelsThatRun()) {
        SCOPED_TRACE(engine::spanKernelName(kernel));
        KernelChoice chosen(kernel);
        std::mt19937 rng(2024);
        int drawn = 0;
        for (int i = 0; i < 600; ++i) {
            const Case c = randomCase(rng);
            const std::vector<std::uint32_t> picture =
                randomPixels(rng, static_cast<std::size_t>(c.width) * c.height);
            const std::vector<std::uint32_t> base = randomPixels(rng, kTarget * kTarget);
            std::vector<std::uint32_t> want = base, scalar = base, vector = base, grouped = base;
            throughPixman(c, picture, want);
            SpanDraw d = spanDraw(c, picture);
            engine::compositeSpansScalar(d, scalar.data(), kTarget, 0, kTarget, 0, kTarget);
            engine::compositeSpans(d, vector.data(), kTarget, 0, kTarget, 0, kTarget);
            const std::vector<std::uint32_t> quads =
                engine::buildSpanQuads(picture.data(), c.width, c.height, c.width);
            d.quads = quads.data();
            engine::compositeSpans(d, grouped.data(), kTarget, 0, kTarget, 0, kTarget);
            SCOPED_TRACE(testing::Message() << "case " << i << ": " << c.width << " x " << c.height << ", op "
                                            << static_cast<int>(c.op) << ", tint " << std::hex << c.tint
                                            << std::dec << ", opacity " << int{c.opacity});
            ASSERT_EQ(differences(scalar, want), 0);
            ASSERT_EQ(differences(vector, want), 0);
            ASSERT_EQ(differences(grouped, want), 0) << "taps grouped in fours";
            drawn += differences(want, base) > 0;
        }
        EXPECT_GT(drawn, 400) << "most cases put something on the target";
    }
}

// Pictures only moved (mirrored or not), at whole and fractional positions
// (fractions whose weight is 0, the first above 0, the last below a whole
// texel), across the target's edges and past them, every operator, tint and
// opacity, over the whole target or a band of its rows and columns, over
// targets with transparent stretches or none; pictures from one texel to
// several groups of eight wide, some with a transparent block.
// With scaled, pictures scaled and moved instead (up to five times up and
// down, either axis mirrored), which take the kernels' scaled rows.
void placedPicturesArePixmans(unsigned seed, bool scaled) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<pixman_fixed_t> scale(pixman_fixed_1 / 5, pixman_fixed_1 * 5);
    std::uniform_int_distribution<int> wide(1, 70), high(1, 30), op(0, 4), byte(0, 255), coin(0, 1);
    std::uniform_int_distribution<int> place(-30, kTarget - 4), fraction(0, 0xffff), kind(0, 5);
    const auto randomFraction = [&] {
        switch (kind(rng)) {
            case 0:
                return 0;
            case 1:
                return 0x1ff;  // a weight of 0 all the same
            case 2:
                return 0x200;
            case 3:
                return 0xfe00;
            default:
                return fraction(rng);
        }
    };
    int drawn = 0, bands = 0;
    for (int i = 0; i < 1100; ++i) {
        Case c{};
        c.width = wide(rng);
        c.height = high(rng);
        // Target to picture: x' = +-x + tx, y' = +-y + ty in 16.16.
        const auto size = [&] { return scaled ? scale(rng) : pixman_fixed_1; };
        c.transform.matrix[0][0] = coin(rng) ? -size() : size();
        c.transform.matrix[1][1] = coin(rng) ? -size() : size();
        c.transform.matrix[2][2] = pixman_fixed_1;
        const auto offset = [&](pixman_fixed_t scale, int side) {
            const int at = place(rng);  // where the picture's first (or last, mirrored) texel lands
            return static_cast<pixman_fixed_t>((scale > 0 ? 0 : std::int64_t{side} * pixman_fixed_1) -
                                               std::int64_t{scale} * at + randomFraction());
        };
        c.transform.matrix[0][2] = offset(c.transform.matrix[0][0], c.width);
        c.transform.matrix[1][2] = offset(c.transform.matrix[1][1], c.height);
        c.op = static_cast<SpanDraw::Op>(op(rng));
        c.tinted = coin(rng) && coin(rng);
        c.tint = 0xffffffffu;
        if (c.tinted) {
            const std::uint32_t alpha = static_cast<std::uint32_t>(byte(rng));
            c.tint = (alpha << 24) | (static_cast<std::uint32_t>(byte(rng)) * alpha / 255 << 16) |
                     (static_cast<std::uint32_t>(byte(rng)) * alpha / 255 << 8) |
                     static_cast<std::uint32_t>(byte(rng)) * alpha / 255;
        }
        c.opacity = coin(rng) ? 255 : static_cast<std::uint8_t>(byte(rng));
        Box box;
        if (coin(rng)) {  // a band, as a worker thread gets one
            std::uniform_int_distribution<int> edge(0, kTarget);
            box.x0 = edge(rng), box.x1 = edge(rng), box.y0 = edge(rng), box.y1 = edge(rng);
            if (box.x0 > box.x1) std::swap(box.x0, box.x1);
            if (box.y0 > box.y1) std::swap(box.y0, box.y1);
            ++bands;
        }
        std::vector<std::uint32_t> picture = randomPixels(rng, static_cast<std::size_t>(c.width) * c.height);
        if (coin(rng)) {  // a transparent block, so that a row's taps are transparent and the next one's not
            std::uniform_int_distribution<int> row(0, c.height - 1), column(0, c.width - 1);
            const int top = row(rng), left = column(rng), rows = row(rng) + 1, columns = column(rng) + 1;
            for (int y = top; y < std::min(c.height, top + rows); ++y)
                for (int x = left; x < std::min(c.width, left + columns); ++x)
                    picture[static_cast<std::size_t>(y) * c.width + x] = 0;
        }
        std::vector<std::uint32_t> base = randomPixels(rng, kTarget * kTarget);
        if (coin(rng)) {  // a transparent stretch of the target, as an empty photo has
            const int top = place(rng) + 30, left = place(rng) + 30;
            for (int y = std::max(0, top); y < std::min(kTarget, top + 20); ++y)
                for (int x = std::max(0, left); x < std::min(kTarget, left + 30); ++x)
                    base[static_cast<std::size_t>(y) * kTarget + x] = 0;
        }
        std::vector<std::uint32_t> want = base;
        if (box.x0 < box.x1 && box.y0 < box.y1) throughPixman(c, picture, want, box);
        const SpanDraw d = spanDraw(c, picture);
        SCOPED_TRACE(testing::Message()
                     << "case " << i << ": " << c.width << " x " << c.height << " at " << std::hex
                     << c.transform.matrix[0][0] << ", " << c.transform.matrix[0][2] << ", "
                     << c.transform.matrix[1][1] << ", " << c.transform.matrix[1][2] << ", tint " << c.tint
                     << std::dec << ", op " << static_cast<int>(c.op) << ", opacity " << int{c.opacity}
                     << ", box " << box.x0 << ".." << box.x1 << " x " << box.y0 << ".." << box.y1);
        ASSERT_NO_FATAL_FAILURE(expectPixmans(d, base, want, box));
        drawn += differences(want, base) > 0;
    }
    EXPECT_GT(drawn, scaled ? 300 : 400) << "a good part of the cases put something on the target";
    EXPECT_GT(bands, 450);
}

TEST(RenderSpan, MovedPicturesArePixmansBitForBit) {
    placedPicturesArePixmans(31, false);
}

TEST(RenderSpan, ScaledPicturesArePixmansBitForBit) {
    placedPicturesArePixmans(57, true);
}

// A target whose groups of eight are transparent (some with one pixel that
// is not), partly transparent, opaque (some with one pixel that is not) or random.
std::vector<std::uint32_t> groupedTarget(std::mt19937& rng) {
    std::vector<std::uint32_t> base = randomPixels(rng, kTarget * kTarget);
    for (int y = 0; y < kTarget; ++y)
        for (int x = 0; x < kTarget; ++x) {
            std::uint32_t& p = base[static_cast<std::size_t>(y) * kTarget + x];
            const bool odd = x % 8 == (y * 5) % 11;
            switch ((x / 8 + y / 3) % 4) {
                case 0:
                    p = odd ? p : 0;  // transparent, now and then but for one pixel
                    break;
                case 1:
                    p = (p & 0x00ffffffu) | 0x40000000u;  // partly transparent
                    break;
                case 2:
                    p = odd ? p & 0x7fffffffu : p | 0xff000000u;  // opaque, now and then but for one pixel
                    break;
                default:
                    break;
            }
        }
    return base;
}

// A picture only moved (mirrored when flipped), its left or top edge at
// target column or row at, less a fraction of a pixel (16.16).
void setMove(Case& c, bool flipX, bool flipY, int atX, int atY, int fractionX, int fractionY) {
    c.transform.matrix[0][0] = flipX ? -pixman_fixed_1 : pixman_fixed_1;
    c.transform.matrix[1][1] = flipY ? -pixman_fixed_1 : pixman_fixed_1;
    c.transform.matrix[2][2] = pixman_fixed_1;
    const auto offset = [&](pixman_fixed_t scale, int side, int at, int fraction) {
        return static_cast<pixman_fixed_t>((scale > 0 ? 0 : std::int64_t{side} * pixman_fixed_1) -
                                           std::int64_t{scale} * at + fraction);
    };
    c.transform.matrix[0][2] = offset(c.transform.matrix[0][0], c.width, atX, fractionX);
    c.transform.matrix[1][2] = offset(c.transform.matrix[1][1], c.height, atY, fractionY);
}

// d as the renderer hands it over for an erase: read from the picture's padded copy.
SpanDraw paddedDraw(SpanDraw d, const std::vector<std::uint32_t>& padded) {
    engine::readPadded(d, padded.data());
    return d;
}

// The erase stamp moved, which its own kernels take (the sample's alpha
// alone): every column weight from 0 to 127, with row weights besides,
// mirrored either way, tinted and faded, placed inside the target and across
// each of its edges, over a target of every kind of group (groupedTarget);
// over the whole target and over a band starting at an odd row.
TEST(RenderSpan, EraseStampsArePixmansAtEveryFraction) {
    std::mt19937 rng(404);
    constexpr int kW = 21, kH = 17;
    // A disc's alphas (transparent corners, a soft rim, an opaque middle) over random colours.
    std::vector<std::uint32_t> brush = randomPixels(rng, kW * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const double r = std::hypot(x + 0.5 - kW / 2.0, y + 0.5 - kH / 2.0);
            const std::uint32_t a = static_cast<std::uint32_t>(std::clamp(8.5 - r, 0.0, 1.0) * 255);
            std::uint32_t& t = brush[static_cast<std::size_t>(y) * kW + x];
            t = a == 0 ? 0
                       : a << 24 | (((t >> 16) & 0xff) * a / 255) << 16 | (((t >> 8) & 0xff) * a / 255) << 8 |
                             (t & 0xff) * a / 255;
        }
    const std::vector<std::uint32_t> base = groupedTarget(rng);
    const std::vector<std::uint32_t> padded = engine::buildSpanPadded(brush.data(), kW, kH, kW);
    const int places[] = {-12, 0, 20, 40};
    std::uniform_int_distribution<int> low(0, 0x1ff), byte(0, 255);
    int drawn = 0;
    for (int i = 0; i < 4 * 128; ++i) {
        Case c{};
        c.width = kW;
        c.height = kH;
        const bool flipX = i % 4 == 1 || i % 4 == 3, flipY = i % 4 >= 2;
        const int wx = i % 128, wy = (i * 37 + i / 128 * 11) % 128;
        setMove(c, flipX, flipY, places[i / 4 % 4], places[i / 16 % 4], wx << 9 | low(rng), wy << 9 | low(rng));
        c.op = SpanDraw::Op::OutReverse;
        c.tinted = i % 5 == 0;
        c.tint = c.tinted ? static_cast<std::uint32_t>(byte(rng)) << 24 | 0x000000u : 0xffffffffu;
        c.opacity = i % 3 == 0 ? static_cast<std::uint8_t>(byte(rng)) : 255;
        Box box;
        if (i % 2) box.x0 = 3, box.x1 = 45, box.y0 = 5, box.y1 = 21;
        std::vector<std::uint32_t> want = base;
        throughPixman(c, brush, want, box);
        const SpanDraw d = spanDraw(c, brush);
        SCOPED_TRACE(testing::Message()
                     << "stamp " << i << ": weights " << wx << ", " << wy << ", flips " << flipX << flipY
                     << ", tint " << std::hex << c.tint << std::dec << ", opacity " << int{c.opacity}
                     << ", box " << box.x0 << ".." << box.x1 << " x " << box.y0 << ".." << box.y1);
        ASSERT_NO_FATAL_FAILURE(expectPixmans(d, base, want, box));
        ASSERT_NO_FATAL_FAILURE(expectPixmans(paddedDraw(d, padded), base, want, box)) << "padded";
        drawn += differences(want, base) > 0;
    }
    EXPECT_GT(drawn, 4 * 128 / 2) << "most stamps erase something";
}

// The erase stamp from a padded copy, whose rows' alpha spans skip columns
// and whose groups at a row's end are stored whole where the columns allow:
// pictures 1 to 17 wide (with transparent columns and rows of their own),
// mirrored, tinted and faded, across every edge of the target and its last
// row, over bands of columns that cut through the stamp.
TEST(RenderSpan, PaddedEraseStampsArePixmansAtEveryWidth) {
    std::mt19937 rng(2929);
    const std::vector<std::uint32_t> base = groupedTarget(rng);
    std::uniform_int_distribution<int> low(0, 0xffff), byte(0, 255), coin(0, 1);
    const Box boxes[] = {{}, {kTarget, kTarget, 0, 1, 30, kTarget}, {kTarget, kTarget, 13, 0, 38, 47},
                         {kTarget, kTarget, 19, 0, 22, kTarget}};
    int drawn = 0;
    for (int width = 1; width <= 17; ++width)
        for (int i = 0; i < 48; ++i) {
            Case c{};
            c.width = width;
            c.height = 1 + i % 7;
            std::vector<std::uint32_t> picture = randomPixels(rng, static_cast<std::size_t>(c.width) * c.height);
            for (int y = 0; y < c.height; ++y)  // now and then a row or a left or right run transparent
                for (int x = 0; x < c.width; ++x)
                    if ((y == 1 && i % 3 == 0) || (x < i % 4 && i % 5 == 1) || (x >= c.width - i % 3 && i % 5 == 2))
                        picture[static_cast<std::size_t>(y) * c.width + x] = 0;
            const int xs[] = {-width + 1, -3, 0, 9, 18, kTarget - width, kTarget - 2};
            const int ys[] = {-c.height + 1, 0, 11, kTarget - c.height, kTarget - 1};
            setMove(c, i % 2, i / 2 % 2, xs[(i / 4 + width) % 7], ys[(i / 3 + width) % 5], low(rng), low(rng));
            c.op = SpanDraw::Op::OutReverse;
            c.tinted = i % 5 == 0;
            c.tint = c.tinted ? static_cast<std::uint32_t>(byte(rng)) << 24 : 0xffffffffu;
            c.opacity = i % 3 == 0 ? static_cast<std::uint8_t>(byte(rng)) : 255;
            const Box& box = boxes[(i + width) % 4];
            std::vector<std::uint32_t> want = base;
            throughPixman(c, picture, want, box);
            const std::vector<std::uint32_t> padded =
                engine::buildSpanPadded(picture.data(), c.width, c.height, c.width);
            SCOPED_TRACE(testing::Message() << "width " << width << ", case " << i << ", box " << box.x0 << ".."
                                            << box.x1 << " x " << box.y0 << ".." << box.y1);
            const SpanDraw d = paddedDraw(spanDraw(c, picture), padded);
            ASSERT_NO_FATAL_FAILURE(expectPixmans(d, base, want, box));
            // Into memory that is only the box (the sanitizer build sees a
            // pixel outside it touched): the box's pixels, as pixman's.
            const int w = box.x1 - box.x0, h = box.y1 - box.y0;
            for (SpanKernel kernel : kernelsThatRun()) {
                KernelChoice chosen(kernel);
                std::vector<std::uint32_t> tight(static_cast<std::size_t>(w) * h);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        tight[static_cast<std::size_t>(y) * w + x] = base[(y + box.y0) * kTarget + x + box.x0];
                std::uint32_t* origin = tight.data() - (box.y0 * w + box.x0);
                engine::compositeSpans(d, origin, w, box.x0, box.x1, box.y0, box.y1);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        ASSERT_EQ(tight[static_cast<std::size_t>(y) * w + x], want[(y + box.y0) * kTarget + x + box.x0])
                            << engine::spanKernelName(kernel) << " at " << x + box.x0 << ", " << y + box.y0;
            }
            drawn += differences(want, base) > 0;
        }
    EXPECT_GT(drawn, 17 * 48 / 3) << "a good part of the stamps erase something";
}

// A plain picture of width x height drawn at whole pixel (atX, atY), its rows upside down or not.
Case wholePixelCase(int width, int height, int atX, int atY, bool flipY, SpanDraw::Op op) {
    Case c{};
    c.width = width;
    c.height = height;
    c.transform.matrix[0][0] = pixman_fixed_1;
    c.transform.matrix[1][1] = flipY ? -pixman_fixed_1 : pixman_fixed_1;
    c.transform.matrix[2][2] = pixman_fixed_1;
    c.transform.matrix[0][2] = -atX * pixman_fixed_1;
    c.transform.matrix[1][2] = flipY ? (height + atY) * pixman_fixed_1 : -atY * pixman_fixed_1;
    c.op = op;
    c.tint = 0xffffffffu;
    c.opacity = 255;
    return c;
}

// A plain picture at a whole pixel drawn under the target (the overlay) or
// OVER it, which take rows of texels: over every kind of target group, the
// picture with transparent and opaque groups of its own, placed inside and
// across each edge, rows upside down or not, widths that leave a partial
// group, over the whole target and over a band.
TEST(RenderSpan, WholePixelPicturesUnderAndOverTheTargetArePixmans) {
    std::mt19937 rng(29);
    const std::vector<std::uint32_t> base = groupedTarget(rng);
    const int places[] = {-9, 0, 13, 30};
    std::uniform_int_distribution<int> coin(0, 1);
    int drawn = 0;
    for (int i = 0; i < 2 * 2 * 4 * 4 * 3; ++i) {
        const bool flipY = i % 2;
        const int atX = places[i / 4 % 4], atY = places[i / 16 % 4];
        const Case c = wholePixelCase((i / 64 + 1) * 13, 19, atX, atY, flipY,  // 13, 26, 39 wide
                                      i / 2 % 2 ? SpanDraw::Op::Over : SpanDraw::Op::OverReverse);
        std::vector<std::uint32_t> picture = randomPixels(rng, static_cast<std::size_t>(c.width) * c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                std::uint32_t& t = picture[static_cast<std::size_t>(y) * c.width + x];
                if ((x / 8 + y) % 3 == 0) t = 0;
                if ((x / 8 + y) % 3 == 1 && coin(rng)) t |= 0xff000000u;  // opaque, colours within alpha
            }
        Box box;
        if (i % 3 == 0) box.x0 = 5, box.x1 = 44, box.y0 = 7, box.y1 = 23;
        std::vector<std::uint32_t> want = base;
        throughPixman(c, picture, want, box);
        const SpanDraw d = spanDraw(c, picture);
        SCOPED_TRACE(testing::Message()
                     << "draw " << i << ": " << c.width << " wide at " << atX << ", " << atY << ", flipped "
                     << flipY << ", op " << static_cast<int>(c.op) << ", box " << box.x0 << ".." << box.x1
                     << " x " << box.y0 << ".." << box.y1);
        ASSERT_NO_FATAL_FAILURE(expectPixmans(d, base, want, box));
        drawn += differences(want, base) > 0;
    }
    EXPECT_GT(drawn, 2 * 2 * 4 * 4 * 3 / 2) << "most draws change the target";
}

// A frame's clear and its first picture in one pass: the pixels of the fill
// followed by the draw, for the fills a frame starts from and any other,
// pictures of widths that leave every partial group, across each edge.
TEST(RenderSpan, APictureOntoAFillIsTheFillThenThePicture) {
    std::mt19937 rng(31);
    const std::uint32_t fills[] = {0, 0xff000000u, 0x80402010u};
    const int places[] = {-9, 0, 13, 30};
    int drawn = 0;
    for (int width = 1; width <= 19; width += 3)
        for (int i = 0; i < 2 * 4 * 4; ++i) {
            const bool flipY = i % 2;
            const int atX = places[i / 2 % 4], atY = places[i / 8 % 4];
            const Case c = wholePixelCase(width, 11, atX, atY, flipY, SpanDraw::Op::Over);
            const std::vector<std::uint32_t> picture =
                randomPixels(rng, static_cast<std::size_t>(c.width) * c.height);
            const SpanDraw d = spanDraw(c, picture);
            const std::uint32_t fill = fills[i % 3];
            Box box;
            if (i % 3 == 1) box.x0 = 4, box.y0 = 6, box.x1 = 43, box.y1 = 40;
            std::vector<std::uint32_t> want = randomPixels(rng, kTarget * kTarget);
            const std::vector<std::uint32_t> base = want;
            for (int y = box.y0; y < box.y1; ++y)
                std::fill_n(want.begin() + y * kTarget + box.x0, box.x1 - box.x0, fill);
            engine::compositeSpansScalar(d, want.data(), kTarget, box.x0, box.x1, box.y0, box.y1);
            for (SpanKernel kernel : kernelsThatRun()) {
                KernelChoice chosen(kernel);
                std::vector<std::uint32_t> got = base;
                engine::compositeSpansOntoFill(d, fill, got.data(), kTarget, box.x0, box.x1, box.y0, box.y1);
                ASSERT_EQ(differences(got, want), 0)
                    << engine::spanKernelName(kernel) << ": " << width << " wide at " << atX << ", " << atY
                    << ", flipped " << flipY << ", fill " << std::hex << fill;
            }
            drawn += differences(want, base) > 0;
        }
    EXPECT_GT(drawn, 0);
}

TEST(RenderSpan, ColumnsAndRowsOutsideTheGivenOnesAreLeftAlone) {
    std::mt19937 rng(99);
    // Sides run from 1 to 40, so about one case in four is kept; the loop draws again until both
    // exceed 20.
    const Case c = [&] {
        for (;;) {
            Case k = randomCase(rng);
            if (k.width > 20 && k.height > 20) return k;
        }
    }();
    const std::vector<std::uint32_t> picture(static_cast<std::size_t>(c.width) * c.height, 0xff336699u);
    const std::vector<std::uint32_t> base = randomPixels(rng, kTarget * kTarget);
    std::vector<std::uint32_t> whole = base, part = base;
    const SpanDraw d = spanDraw(c, picture);
    engine::compositeSpans(d, whole.data(), kTarget, 0, kTarget, 0, kTarget);
    // Columns 10 to 29 and rows 12 to 39: the end values are exclusive. Inside, the pixels must
    // equal those of the full draw, so clipping must not shift the sample points.
    engine::compositeSpans(d, part.data(), kTarget, 10, 30, 12, 40);
    for (int y = 0; y < kTarget; ++y)
        for (int x = 0; x < kTarget; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * kTarget + x;
            const bool inside = x >= 10 && x < 30 && y >= 12 && y < 40;
            ASSERT_EQ(part[i], inside ? whole[i] : base[i]) << x << ", " << y;
        }
}

// A picture shrunk thousands of times onto a frame as small as the runner
// takes (1 x 1, 3 x 5, one pixel wide or high): one pixel's step in the
// picture is a good part of pixman's 16.16 range, and eight pixels' step is
// past 32 bits.
TEST(RenderSpan, TinyFramesTakeHugeStepsAsPixmanDoes) {
    const struct { int width, height; } frames[] = {{1, 1}, {3, 5}, {1, 16384}, {16384, 1}};
    // Picture pixels per frame pixel (past 4096, eight pixels' step passes 32
    // bits; near 6000 the box's corners leave the renderer's range), turn in radians.
    const struct {
        double shrink, turn;
    } draws[] = {{5000, 0}, {5400, 0.4}, {4600, 3.0}, {4200, -0.2}, {5700, 3.1}, {300, 1.1}};
    constexpr int kSide = 64;
    std::mt19937 rng(5);
    const std::vector<std::uint32_t> picture = randomPixels(rng, kSide * kSide);
    int cases = 0, hugeSteps = 0;
    for (const auto& f : frames)
        for (const auto& d : draws)
            for (int op = 0; op < 3; ++op) {
                SCOPED_TRACE(testing::Message() << f.width << " x " << f.height << " frame, shrunk "
                                                << d.shrink << ", turned " << d.turn << ", op " << op);
                // Frame to picture: turned and grown about a point near the
                // frame's first pixels (pixman's translations stop at 32768).
                const double cs = std::cos(d.turn) * d.shrink, sn = std::sin(d.turn) * d.shrink;
                const double cx = std::min(f.width, 3) / 2.0, cy = std::min(f.height, 5) / 2.0;
                pixman_f_transform ft{};
                ft.m[0][0] = cs;
                ft.m[0][1] = sn;
                ft.m[1][0] = -sn;
                ft.m[1][1] = cs;
                ft.m[0][2] = kSide / 2.0 - (cs * cx + sn * cy);
                ft.m[1][2] = kSide / 2.0 - (-sn * cx + cs * cy);
                ft.m[2][2] = 1;
                Case c{};
                c.width = c.height = kSide;
                ASSERT_TRUE(pixman_transform_from_pixman_f_transform(&c.transform, &ft));
                c.op = static_cast<SpanDraw::Op>(op);
                c.opacity = 200;
                const SpanDraw draw = spanDraw(c, picture);
                // The pixels about the centre, where the renderer's box would be.
                Box box{f.width, f.height};
                box.x0 = std::max(0, static_cast<int>(cx) - 1);
                box.x1 = std::min(f.width, static_cast<int>(cx) + 2);
                box.y0 = std::max(0, static_cast<int>(cy) - 1);
                box.y1 = std::min(f.height, static_cast<int>(cy) + 2);
                for (int x : {box.x0, box.x1})
                    for (int y : {box.y0, box.y1}) {
                        const std::int64_t sx =
                            std::int64_t{draw.xx} * x + std::int64_t{draw.xy} * y + draw.x0;
                        ASSERT_LT(std::llabs(sx), std::int64_t{1} << 30) << "inside the renderer's range";
                    }
                const std::int64_t widest = std::max(std::llabs(draw.xx), std::llabs(draw.yx));
                hugeSteps += widest * 8 > INT32_MAX;
                ++cases;
                const std::vector<std::uint32_t> base =
                    randomPixels(rng, static_cast<std::size_t>(f.width) * f.height);
                std::vector<std::uint32_t> want = base;
                throughPixman(c, picture, want, box);
                for (SpanKernel kernel : kernelsThatRun()) {
                    KernelChoice chosen(kernel);
                    std::vector<std::uint32_t> got = base;
                    engine::compositeSpans(draw, got.data(), f.width, box.x0, box.x1, box.y0, box.y1);
                    EXPECT_EQ(differences(got, want), 0) << engine::spanKernelName(kernel);
                }
            }
    EXPECT_GE(hugeSteps, cases * 3 / 4) << "most steps of eight pixels pass 32 bits";
}

// Which kernel a build takes: x86 builds the AVX2 one and takes it when the
// CPU has it; every other target takes the portable one.
TEST(RenderSpan, EachTargetTakesItsKernel) {
    const SpanKernel inUse = engine::spanKernel();
    std::printf("span kernel in use: %s\n", engine::spanKernelName(inUse));
    testing::Test::RecordProperty("span_kernel", engine::spanKernelName(inUse));
    EXPECT_TRUE(engine::spanKernelRuns(SpanKernel::Portable));
    EXPECT_STREQ(engine::spanKernelName(SpanKernel::Portable), "portable");
    EXPECT_STREQ(engine::spanKernelName(SpanKernel::Avx2), "avx2");
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    const bool avx2 = __builtin_cpu_supports("avx2");
    EXPECT_EQ(engine::spanKernelRuns(SpanKernel::Avx2), avx2);
    EXPECT_EQ(inUse, avx2 ? SpanKernel::Avx2 : SpanKernel::Portable);
#else
    EXPECT_FALSE(engine::spanKernelRuns(SpanKernel::Avx2)) << "no x86 kernel outside x86";
    EXPECT_FALSE(engine::setSpanKernel(SpanKernel::Avx2));
    EXPECT_EQ(inUse, SpanKernel::Portable);
#endif
    {
        KernelChoice portable(SpanKernel::Portable);
        EXPECT_EQ(engine::spanKernel(), SpanKernel::Portable);
    }
    EXPECT_EQ(engine::spanKernel(), inUse) << "the best again";
}

}  // namespace
