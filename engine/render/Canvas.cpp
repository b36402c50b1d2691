#include "engine/render/Canvas.h"

#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

// Affine map in double precision: (x, y) -> (a x + c y + tx, b x + d y + ty).
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Affine from(const AffineTransform& t) { return {t.a, t.b, t.c, t.d, t.tx, t.ty}; }
    Affine operator*(const Affine& in) const {
        return {a * in.a + c * in.b, b * in.a + d * in.b,        a * in.c + c * in.d,
                b * in.c + d * in.d, a * in.tx + c * in.ty + tx, b * in.tx + d * in.ty + ty};
    }
    void apply(double x, double y, double& ox, double& oy) const {
        ox = a * x + c * y + tx;
        oy = b * x + d * y + ty;
    }
};

pixman_op_t operatorFor(BlendFunc blend) {
    using F = BlendFactor;
    if (blend.src == F::One && blend.dst == F::OneMinusSrcAlpha) return PIXMAN_OP_OVER;
    if (blend.src == F::Zero && blend.dst == F::OneMinusSrcAlpha) return PIXMAN_OP_OUT_REVERSE;
    if (blend.src == F::OneMinusDstAlpha && blend.dst == F::One) return PIXMAN_OP_OVER_REVERSE;
    if (blend.src == F::One && blend.dst == F::One) return PIXMAN_OP_ADD;
    // Our pictures are premultiplied already, so this is plain OVER of them.
    if (blend.src == F::SrcAlpha && blend.dst == F::OneMinusSrcAlpha) return PIXMAN_OP_OVER;
    // Told once per pair; particles hit this for every one they draw.
    static bool told[10][10] = {};
    bool& seen = told[static_cast<int>(blend.src) % 10][static_cast<int>(blend.dst) % 10];
    if (!seen) {
        seen = true;
        const std::string pair = std::string(glName(blend.src)) + ", " + glName(blend.dst);
        logOnce("blend:" + pair, "unsupported blend (" + pair + "), drawn as OVER");
    }
    return PIXMAN_OP_OVER;
}

std::uint16_t channel16(double v) {
    v = std::clamp(v, 0.0, 1.0);
    return static_cast<std::uint16_t>(std::lround(v * 65535.0));
}

// Bands of rows, each as wide as the picture's quad is within it (plus a
// pixel for the filter). False when the picture is axis-aligned or fills
// most of its box anyway.
bool turnedBands(const Affine& m, double w, double h, int x0, int y0, int x1, int y1,
                 pixman_region32_t& out) {
    const double boxArea = static_cast<double>(x1 - x0) * (y1 - y0);
    const double quadArea = std::fabs(m.a * m.d - m.b * m.c) * w * h;
    if (boxArea < 4096 || quadArea > 0.6 * boxArea) return false;
    double px[4], py[4];
    m.apply(0, 0, px[0], py[0]);
    m.apply(w, 0, px[1], py[1]);
    m.apply(w, h, px[2], py[2]);
    m.apply(0, h, px[3], py[3]);
    // Each band costs pixman a fixed set-up (it clears its scanline buffers),
    // so bands are not thin; 16 rows measured best for turned strands.
    constexpr int kBand = 16;
    std::vector<pixman_box32_t> boxes;
    boxes.reserve(static_cast<std::size_t>((y1 - y0) / kBand + 1));
    for (int top = y0; top < y1; top += kBand) {
        const double lo = top - 1.0, hi = top + kBand + 1.0;  // a row either side for the filter
        double minX = std::numeric_limits<double>::infinity(), maxX = -minX;
        for (int i = 0; i < 4; ++i) {
            const int j = (i + 1) % 4;
            double ax = px[i], ay = py[i], bx = px[j], by = py[j];
            if (ay > by) std::swap(ax, bx), std::swap(ay, by);
            if (by < lo || ay > hi) continue;
            auto xAt = [&](double y) { return by == ay ? ax : ax + (bx - ax) * (y - ay) / (by - ay); };
            const double e0 = xAt(std::max(ay, lo)), e1 = xAt(std::min(by, hi));
            minX = std::min({minX, e0, e1});
            maxX = std::max({maxX, e0, e1});
        }
        if (!(minX <= maxX)) continue;
        const int bx0 = static_cast<int>(std::clamp(std::floor(minX) - 1, double(x0), double(x1)));
        const int bx1 = static_cast<int>(std::clamp(std::ceil(maxX) + 1, double(x0), double(x1)));
        if (bx1 > bx0) boxes.push_back({bx0, top, bx1, std::min(top + kBand, y1)});
    }
    if (boxes.empty()) return false;
    if (pixman_region32_init_rects(&out, boxes.data(), static_cast<int>(boxes.size()))) return true;
    pixman_region32_fini(&out);
    return false;
}

}  // namespace

Canvas::Canvas(Texture* target) : target_(target) {}

void Canvas::clear(Color4F color) {
    if (!target_) return;
    // Stored premultiplied, as everything else in the target. A channel that
    // is not a number counts as 0, as clamping would pass it on.
    auto unit = [](float v) { return v > 0 ? (v < 1 ? v : 1.0f) : 0.0f; };
    const float a = unit(color.a);
    auto c8 = [a, unit](float v) { return static_cast<std::uint32_t>(std::lround(unit(v) * a * 255)); };
    const std::uint32_t pixel = (static_cast<std::uint32_t>(std::lround(a * 255)) << 24) |
                                (c8(color.r) << 16) | (c8(color.g) << 8) | c8(color.b);
    std::fill_n(target_->pixels(), static_cast<std::size_t>(target_->width()) * target_->height(), pixel);
}

void Canvas::drawTexture(const Texture& texture, const AffineTransform& textureToCanvas, Color3B tint,
                         std::uint8_t opacity, BlendFunc blend, bool flipX, bool flipY) {
    if (!target_ || !texture.pixman() || !target_->pixman()) return;
    ++draws_;
    if (opacity == 0) return;  // no supported blend changes the target then
    const double w = texture.width();
    const double h = texture.height();
    const double targetH = target_->height();

    // Texture pixel (u, row) -> canvas pixel (x, row): flip texture rows to y up,
    // mirror when asked, apply textureToCanvas, flip back to rows of the target.
    Affine rowsUp{1, 0, 0, -1, 0, h};
    Affine mirror{flipX ? -1.0 : 1.0, 0, 0, flipY ? -1.0 : 1.0, flipX ? w : 0, flipY ? h : 0};
    Affine rowsDown{1, 0, 0, -1, 0, targetH};
    const Affine m = rowsDown * Affine::from(textureToCanvas) * mirror * rowsUp;

    const double det = m.a * m.d - m.b * m.c;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12) return;
    // The destination area: the hull of the four corners, one pixel wider for the filter.
    constexpr double kInf = std::numeric_limits<double>::infinity();
    double minX = kInf, minY = kInf, maxX = -kInf, maxY = -kInf;
    for (auto [u, v] : {std::pair{0.0, 0.0}, {w, 0.0}, {0.0, h}, {w, h}}) {
        double x, y;
        m.apply(u, v, x, y);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY)) return;
    // Clamped on both sides before the cast, so far-away pictures stay in range.
    const double tw = target_->width(), th = target_->height();
    const int x0 = static_cast<int>(std::clamp(std::floor(minX) - 1, 0.0, tw));
    const int y0 = static_cast<int>(std::clamp(std::floor(minY) - 1, 0.0, th));
    const int x1 = static_cast<int>(std::clamp(std::ceil(maxX) + 1, 0.0, tw));
    const int y1 = static_cast<int>(std::clamp(std::ceil(maxY) + 1, 0.0, th));
    if (x1 <= x0 || y1 <= y0) return;

    // pixman maps destination to source, so it takes the inverse.
    Affine inv{m.d / det, -m.b / det, -m.c / det, m.a / det, 0, 0};
    inv.tx = -(inv.a * m.tx + inv.c * m.ty);
    inv.ty = -(inv.b * m.tx + inv.d * m.ty);
    pixman_f_transform ft;
    ft.m[0][0] = inv.a;
    ft.m[0][1] = inv.c;
    ft.m[0][2] = inv.tx;
    ft.m[1][0] = inv.b;
    ft.m[1][1] = inv.d;
    ft.m[1][2] = inv.ty;
    ft.m[2][0] = 0;
    ft.m[2][1] = 0;
    ft.m[2][2] = 1;
    pixman_transform_t transform;
    if (!pixman_transform_from_pixman_f_transform(&transform, &ft)) return;  // out of fixed-point range

    const pixman_op_t op = operatorFor(blend);
    pixman_image_t* source = texture.pixman();
    pixman_image_t* temp = nullptr;
    pixman_image_t* mask = nullptr;
    const bool tinted = !(tint == Color3B::white());
    if (tinted || source == target_->pixman()) {
        // A tinted copy (opacity folded in), or a copy when drawing a target into itself.
        temp = pixman_image_create_bits(PIXMAN_a8r8g8b8, texture.width(), texture.height(), nullptr, 0);
        if (!temp) return;
        pixman_image_t* ca = nullptr;
        if (tinted || opacity != 255) {
            const double o = opacity / 255.0;
            pixman_color_t color{channel16(tint.r / 255.0 * o), channel16(tint.g / 255.0 * o),
                                 channel16(tint.b / 255.0 * o), channel16(o)};
            ca = pixman_image_create_solid_fill(&color);
            pixman_image_set_component_alpha(ca, 1);
        }
        pixman_image_composite32(PIXMAN_OP_SRC, source, ca, temp, 0, 0, 0, 0, 0, 0, texture.width(),
                                 texture.height());
        if (ca) pixman_image_unref(ca);
        source = temp;
    } else if (opacity != 255) {
        pixman_color_t color{0, 0, 0, channel16(opacity / 255.0)};
        mask = pixman_image_create_solid_fill(&color);
    }

    pixman_image_set_transform(source, &transform);
    pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    // A turned picture covers little of its box (a thin strand at 45 degrees
    // a few percent): clip the target to bands around the picture itself so
    // pixman does not filter the empty corners.
    pixman_region32_t bands;
    const bool banded = turnedBands(m, w, h, x0, y0, x1, y1, bands);
    if (banded) pixman_image_set_clip_region32(target_->pixman(), &bands);
    pixman_image_composite32(op, source, mask, target_->pixman(), x0, y0, 0, 0, x0, y0, x1 - x0, y1 - y0);
    if (banded) {
        pixman_image_set_clip_region32(target_->pixman(), nullptr);
        pixman_region32_fini(&bands);
    }
    pixman_image_set_transform(source, nullptr);
    if (mask) pixman_image_unref(mask);
    if (temp) pixman_image_unref(temp);
}

}  // namespace engine
