#include "engine/render/Canvas.h"

#include <pixman.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "engine/render/DrawList.h"
#include "engine/render/SampleCache.h"
#include "engine/render/SpanCompositor.h"
#include "engine/render/Texture.h"
#include "engine/render/TriangleClip.h"

namespace engine {

namespace {

// How a GL blend pair is drawn on premultiplied pictures.
struct BlendPlan {
    enum class Kind { Nothing, Pixman, Equation } kind = Kind::Equation;
    pixman_op_t op = PIXMAN_OP_OVER;
    bool selfMasked = false;  // the picture is its own mask: source x source alpha
    bool span = false;        // our span compositor can draw it
    SpanDraw::Op spanOp = SpanDraw::Op::Over;
};

BlendPlan planOf(BlendFunc blend) {
    using F = BlendFactor;
    using K = BlendPlan::Kind;
    const auto is = [&](F s, F d) { return blend.src == s && blend.dst == d; };
    if (is(F::One, F::OneMinusSrcAlpha)) return {K::Pixman, PIXMAN_OP_OVER, false, true, SpanDraw::Op::Over};
    if (is(F::One, F::One)) return {K::Pixman, PIXMAN_OP_ADD, false, true, SpanDraw::Op::Add};
    if (is(F::SrcAlpha, F::One)) return {K::Pixman, PIXMAN_OP_ADD, true, true, SpanDraw::Op::AddSelfMasked};
    if (is(F::Zero, F::OneMinusSrcAlpha))
        return {K::Pixman, PIXMAN_OP_OUT_REVERSE, false, true, SpanDraw::Op::OutReverse};
    if (is(F::OneMinusDstAlpha, F::One))
        return {K::Pixman, PIXMAN_OP_OVER_REVERSE, false, true, SpanDraw::Op::OverReverse};
    if (is(F::Zero, F::One)) return {K::Nothing};
    // Every other pair: GL's equation, pixel by pixel.
    return {};
}

// Every pair's plan, worked out once: a stroke's stamps each copy theirs.
const BlendPlan& planFor(BlendFunc blend) {
    constexpr int kFactors = static_cast<int>(BlendFactor::OneMinusDstColor) + 1;
    static const std::array<BlendPlan, kFactors * kFactors> plans = [] {
        std::array<BlendPlan, kFactors * kFactors> all;
        for (int s = 0; s < kFactors; ++s)
            for (int d = 0; d < kFactors; ++d)
                all[static_cast<std::size_t>(s * kFactors + d)] =
                    planOf({static_cast<BlendFactor>(s), static_cast<BlendFactor>(d)});
        return all;
    }();
    return plans[static_cast<std::size_t>(static_cast<int>(blend.src) * kFactors + static_cast<int>(blend.dst))];
}

std::uint16_t channel16(double v) {
    v = std::clamp(v, 0.0, 1.0);
    return static_cast<std::uint16_t>(std::lround(v * 65535.0));
}

// A copy of texture with every texel multiplied, channel by channel, by
// multiplier: pixman's SRC through a component-alpha solid mask.
Texture* multipliedCopy(pixman_image_t* from, int width, int height, const pixman_color_t& multiplier) {
    Texture* copy = Texture::create(width, height);
    if (!copy) return nullptr;
    pixman_image_t* mask = pixman_image_create_solid_fill(&multiplier);
    pixman_image_set_component_alpha(mask, 1);
    pixman_image_composite32(PIXMAN_OP_SRC, from, mask, copy->pixman(), 0, 0, 0, 0, 0, 0, width, height);
    pixman_image_unref(mask);
    return copy;
}

std::uint32_t argbOf(const pixman_color_t& c) {  // as pixman turns a solid colour into a pixel
    return (static_cast<std::uint32_t>(c.alpha >> 8) << 24) | (static_cast<std::uint32_t>(c.red >> 8) << 16) |
           (static_cast<std::uint32_t>(c.green >> 8) << 8) | (c.blue >> 8);
}

// An untinted picture only moved (mirrors too) by a fraction of a pixel
// samples it at the same fraction everywhere: when its samples at that
// fraction are kept, the draw takes them at a whole pixel instead. Every
// operator works on the sample alone, so the pixels are the same.
void drawFromSamples(DrawList& list, const Texture& picture, SpanDraw& s) {
    if (!isMove(s) || s.texelTint != 0xffffffffu) return;
    // Each row and column samples at tap (x << 16 or -(x << 16)) + x0 - 0x8000.
    const std::int64_t sx = s.x0 - 0x8000, sy = s.y0 - 0x8000;
    const auto wx = static_cast<std::uint32_t>(sx >> 9) & 0x7f, wy = static_cast<std::uint32_t>(sy >> 9) & 0x7f;
    std::shared_ptr<const FilteredSamples> samples = filteredSamples(picture, wx, wy);
    if (!samples) return;
    // The sample whose top-left tap is (c, r) is pixel (c + 1, r + 1) of the samples.
    s.x0 = (((sx >> 16) + 1) << 16) + 0x8000;
    s.y0 = (((sy >> 16) + 1) << 16) + 0x8000;
    s.bits = samples->pixels.data();
    s.width = s.stride = samples->width;
    s.height = samples->height;
    list.samples.push_back(std::move(samples));
}

bool unturnedFastPath = true;

std::uint32_t tintKeyOf(Color3B tint, std::uint8_t opacity) {
    return (static_cast<std::uint32_t>(opacity) << 24) | (tint.r << 16) | (tint.g << 8) | tint.b;
}

// pixman's conversion of one matrix entry to 16.16 (that of
// pixman_transform_from_pixman_f_transform): false out of its range.
bool toFixed(double v, pixman_fixed_t& out) {
    if (v < -32767.0 || v > 32767.0) return false;
    out = static_cast<pixman_fixed_t>(std::floor(v * 65536.0 + 0.5));
    return true;
}

bool spanInRange(const SpanDraw& s, int x0, int y0, int x1, int y1) {
    constexpr std::int64_t kLimit = std::int64_t{1} << 30;
    for (int x : {x0, x1})
        for (int y : {y0, y1}) {
            const std::int64_t sx = std::int64_t{s.xx} * x + std::int64_t{s.xy} * y + s.x0;
            const std::int64_t sy = std::int64_t{s.yx} * x + std::int64_t{s.yy} * y + s.y0;
            if (sx <= -kLimit || sx >= kLimit || sy <= -kLimit || sy >= kLimit) return false;
        }
    return true;
}

// A triangle drawn by the span compositor right after another of the same
// draw (same picture, map and look) that together cover a rectangle of
// pixels, each once: a quad of an unturned picture split in two. The last
// command becomes one draw over the rectangle, which runs without a clip:
// the same pixels, each composited once as before.
bool joinedIntoRectangle(DrawList& l, const DrawCommand& c, const TriangleClip& clip) {
    if (c.path != DrawCommand::Path::Span || l.commands.empty()) return false;
    DrawCommand& last = l.commands.back();
    if (last.path != DrawCommand::Path::Span || last.triangle < 0 ||
        last.triangle + 1 != static_cast<int>(l.triangles.size()) || last.source != c.source ||
        std::memcmp(&last.transform, &c.transform, sizeof c.transform) != 0 || last.span.op != c.span.op ||
        last.span.texelTint != c.span.texelTint || last.span.opacity != c.span.opacity)
        return false;
    const TriangleClip& first = l.triangles.back();
    // Each triangle's run of row y, as the band runs it: within its box.
    const auto run = [](const DrawCommand& d, const TriangleClip& t, int y, int& begin, int& end) {
        begin = d.x0;
        end = d.x0;
        if (y < d.y0 || y >= d.y1) return;
        end = d.x1;
        t.row(y, begin, end);
    };
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    bool started = false, ended = false;
    for (int y = std::min(last.y0, c.y0); y < std::max(last.y1, c.y1); ++y) {
        int ab, ae, bb, be;
        run(last, first, y, ab, ae);
        run(c, clip, y, bb, be);
        int b = ab, e = ae;  // the union, which must be one run
        if (ab >= ae)
            b = bb, e = be;
        else if (bb < be && ae == bb)
            e = be;
        else if (bb < be && be == ab)
            b = bb;
        else if (bb < be)
            return false;
        if (b >= e) {
            ended = started;
            continue;
        }
        if (ended || (started && (b != x0 || e != x1))) return false;
        if (!started) x0 = b, x1 = e, y0 = y, started = true;
        y1 = y + 1;
    }
    if (!started) return false;
    last.x0 = x0;
    last.x1 = x1;
    last.y0 = y0;
    last.y1 = y1;
    last.triangle = -1;
    last.weightPerRow = x1 - x0 + 16;
    l.triangles.pop_back();
    return true;
}

}  // namespace

// Affine map in double precision: (x, y) -> (a x + c y + tx, b x + d y + ty).
struct Canvas::Affine {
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

// What a draw call settles once for all of its pieces (a picture, or each
// of its triangles): how its blend pair is drawn, and the picture drawn from.
struct Canvas::Pass {
    const Texture* texture = nullptr;
    BlendPlan plan;
    BlendFunc blend;
    std::uint8_t opacity = 255;
    Color3B tint;
    // Tint and opacity as pixman's component-alpha copy would multiply every texel.
    bool multiplied = false;
    pixman_color_t multiplier{};
    // Set at the first piece that reaches the target: the picture, or a copy
    // of it when the target draws itself; the multiplied copy pixman draws.
    const Texture* source = nullptr;
    RefPtr<Texture> own, tinted;
    bool failed = false;  // a copy could not be made: nothing more is drawn
};

Canvas::Canvas(Texture* target) : target_(target) {}

Canvas::~Canvas() {
    flush();
}

DrawList& Canvas::list() {
    if (!list_) list_ = std::make_unique<DrawList>();
    return *list_;
}

// Draws recorded elsewhere that read or write the target run before ours.
void Canvas::willWrite() {
    Texture& t = *target_;
    if (t.writer_ && t.writer_ != this) t.writer_->flush();
    for (;;) {
        auto other =
            std::find_if(t.readers_.begin(), t.readers_.end(), [this](Canvas* c) { return c != this; });
        if (other == t.readers_.end()) break;
        (*other)->flush();  // which takes it off the list
    }
    t.writer_ = this;
}

void Canvas::flush() {
    if (!list_) return;
    DrawList& l = *list_;
    if (target_->writer_ == this) target_->writer_ = nullptr;
    for (const DrawSource& s : l.sources) {
        auto& readers = s.texture->readers_;
        readers.erase(std::remove(readers.begin(), readers.end(), this), readers.end());
    }
    if (!l.empty()) {
        const int w = target_->width(), h = target_->height();
        // Where the target can hold anything but transparent pixels afterwards, when it is known.
        bool known = target_->contentGeneration_ == target_->version_;
        PixelBox content = target_->content_;
        for (const DrawCommand& c : l.commands) {
            const PixelBox box{c.x0, c.y0, c.x1, c.y1};
            if (c.path == DrawCommand::Path::Clear && box == PixelBox{0, 0, w, h}) {
                known = true;
                content = c.clearPixel ? box : PixelBox{};
            } else if (c.path != DrawCommand::Path::Clear || c.clearPixel) {
                content = united(content, box);
            }
        }
        std::optional<DamageRegion> region;
        if (damage_) region = damage_->compare(l, w, h, target_->version_);
        target_->version_ = Texture::nextGeneration();
        l.execute(pixman_image_get_data(target_->image_), w, h, region ? &region->boxes() : nullptr);
        lastDamage_ = region ? region->boxes() : std::vector<PixelBox>{{0, 0, w, h}};
        if (known) target_->setContentBounds(content);
        if (damage_) damage_->remember(l, w, h, target_->version_);
        nextFilteredSampleRound();
    }
    l.clear();
}

void Canvas::reserve(int draws) {
    if (draws <= 0 || !target_) return;
    DrawList& l = list();
    l.commands.reserve(l.commands.size() + static_cast<std::size_t>(draws));
}

void setUnturnedFastPath(bool on) {
    unturnedFastPath = on;
}

void Canvas::setDamageLimited(bool on) {
    if (on && !damage_) damage_ = std::make_unique<DamageTracker>();
    if (!on) damage_.reset();
}

void Canvas::clear(Color4F color) {
    if (!target_ || !target_->image_) return;
    // Stored premultiplied, as everything else in the target. A channel that
    // is not a number counts as 0, as clamping would pass it on.
    auto unit = [](float v) { return v > 0 ? (v < 1 ? v : 1.0f) : 0.0f; };
    const float a = unit(color.a);
    auto c8 = [a, unit](float v) { return static_cast<std::uint32_t>(std::lround(unit(v) * a * 255)); };
    const std::uint32_t pixel = (static_cast<std::uint32_t>(std::lround(a * 255)) << 24) |
                                (c8(color.r) << 16) | (c8(color.g) << 8) | c8(color.b);
    willWrite();
    // A clear covers whatever was recorded before it.
    DrawList& l = list();
    l.commands.clear();
    l.triangles.clear();
    // Transparent already beneath what was recorded: nothing to fill.
    if (pixel == 0 && target_->knownTransparent()) return;
    DrawCommand c;
    c.path = DrawCommand::Path::Clear;
    c.clearPixel = pixel;
    c.x1 = target_->width();
    c.y1 = target_->height();
    c.weightPerRow = target_->width() / 8.0;  // a fill costs little beside a composite
    l.commands.push_back(c);
}

bool Canvas::beginPass(Pass& pass, const Texture& texture, Color3B tint, std::uint8_t opacity,
                       BlendFunc blend) {
    if (opacity == 0) return false;  // an invisible draw changes nothing, whatever the blend
    pass.plan = planFor(blend);
    if (pass.plan.kind == BlendPlan::Kind::Nothing) return false;
    pass.texture = &texture;
    pass.blend = blend;
    pass.opacity = opacity;
    pass.tint = tint;
    // Plain opacity is a mask after filtering, unless the picture is its own mask already.
    pass.multiplied = !(tint == Color3B::white()) || (pass.plan.selfMasked && opacity != 255);
    // Only a multiplied pass reads the multiplier: a stroke's hundreds of plain stamps skip its rounding.
    if (!pass.multiplied) return true;
    const double o = opacity / 255.0;
    pass.multiplier = {channel16(tint.r / 255.0 * o), channel16(tint.g / 255.0 * o),
                       channel16(tint.b / 255.0 * o), channel16(o)};
    return true;
}

void Canvas::drawTexture(const Texture& texture, const AffineTransform& textureToCanvas, Color3B tint,
                         std::uint8_t opacity, BlendFunc blend, bool flipX, bool flipY) {
    if (!target_ || !texture.image_ || !target_->image_) return;
    ++draws_;
    const double w = texture.width();
    const double h = texture.height();
    const double targetH = target_->height();

    // Texture pixel (u, row) -> canvas pixel (x, row): flip texture rows to y up,
    // mirror when asked, apply textureToCanvas, flip back to rows of the target.
    Affine rowsUp{1, 0, 0, -1, 0, h};
    Affine mirror{flipX ? -1.0 : 1.0, 0, 0, flipY ? -1.0 : 1.0, flipX ? w : 0, flipY ? h : 0};
    Affine rowsDown{1, 0, 0, -1, 0, targetH};
    const Affine m = rowsDown * Affine::from(textureToCanvas) * mirror * rowsUp;
    if (recordedAgain(texture, m, tint, opacity, blend)) return;
    Pass pass;
    if (!beginPass(pass, texture, tint, opacity, blend)) return;
    recordPiece(pass, m, nullptr);
}

void Canvas::drawTriangles(const Texture& texture, const TexturedVertex* vertices, int vertexCount,
                           const std::uint16_t* indices, int indexCount, Color3B tint, std::uint8_t opacity,
                           BlendFunc blend) {
    if (!target_ || !texture.image_ || !target_->image_) return;
    ++draws_;
    if (!vertices || !indices || vertexCount <= 0) return;
    Pass pass;
    if (!beginPass(pass, texture, tint, opacity, blend)) return;
    const double h = texture.height();
    const double targetH = target_->height();
    for (int i = 0; i + 2 < indexCount && !pass.failed; i += 3) {
        // Corners in target pixels and texture pixels, both rows down.
        double x[3], y[3], u[3], v[3];
        bool known = true;
        for (int k = 0; k < 3; ++k) {
            const int index = indices[i + k];
            known = known && index < vertexCount;
            if (!known) break;
            const TexturedVertex& p = vertices[index];
            x[k] = p.x;
            y[k] = targetH - p.y;
            u[k] = p.u;
            v[k] = h - p.v;
        }
        if (!known) continue;  // an index past the vertices names no triangle
        const std::optional<TriangleClip> clip = TriangleClip::make(x, y);
        if (!clip) continue;
        // The map taking the texture corners onto the target corners.
        const double du1 = u[1] - u[0], dv1 = v[1] - v[0], du2 = u[2] - u[0], dv2 = v[2] - v[0];
        const double det = du1 * dv2 - du2 * dv1;
        if (!std::isfinite(det) || det == 0) continue;
        const double dx1 = x[1] - x[0], dy1 = y[1] - y[0], dx2 = x[2] - x[0], dy2 = y[2] - y[0];
        Affine m{(dx1 * dv2 - dx2 * dv1) / det,
                 (dy1 * dv2 - dy2 * dv1) / det,
                 (dx2 * du1 - dx1 * du2) / det,
                 (dy2 * du1 - dy1 * du2) / det,
                 0,
                 0};
        m.tx = x[0] - m.a * u[0] - m.c * v[0];
        m.ty = y[0] - m.b * u[0] - m.d * v[0];
        recordPiece(pass, m, &*clip);
    }
}

void Canvas::readSource(DrawList& l, int source, SpanDraw& s, bool span) {
    DrawSource& src = l.sources[static_cast<std::size_t>(source)];
    s.bits = src.bits;
    s.width = src.width;
    s.height = src.height;
    s.stride = src.stride;
    // Nothing of a copied record's way of reading its picture stays.
    s.quads = nullptr;
    s.margin = 0;
    s.alphaColumns = nullptr;
    if (!span) return;
    drawFromSamples(l, *src.texture, s);
    // Small pictures drawn from their own texels get their taps grouped in fours once, for plain loads.
    constexpr long kMostGroups = 1L << 16;
    if (s.bits == src.bits && static_cast<long>(src.width + 1) * (src.height + 1) <= kMostGroups) {
        if (!src.quads) src.quads = src.texture->spanQuads();
        s.quads = src.quads->data();
        // The erase stamp reads a copy with transparent margins: no tap is masked at its edges.
        if (s.op == SpanDraw::Op::OutReverse && isMove(s)) {
            if (!src.padded) src.padded = src.texture->spanPadded();
            readPadded(s, src.padded->data());
        }
    }
}

bool Canvas::recordedAgain(const Texture& texture, const Affine& m, Color3B tint, std::uint8_t opacity,
                           BlendFunc blend) {
    if (!unturnedFastPath || damage_ || !list_ || list_->commands.empty() || m.b != 0 || m.c != 0) return false;
    DrawList& l = *list_;
    const DrawCommand& last = l.commands.back();
    const BlendPlan& plan = planFor(blend);
    // Additions choose pixman by their geometry, and a picture being drawn into is settled first.
    if (last.path != DrawCommand::Path::Span || last.triangle >= 0 || !plan.span ||
        plan.spanOp == SpanDraw::Op::Add || last.span.op != plan.spanOp || last.tintKey != tintKeyOf(tint, opacity) ||
        l.sources[static_cast<std::size_t>(last.source)].texture.get() != &texture ||
        (texture.writer_ && texture.writer_ != this) || !spanCompositorEnabled())
        return false;
    l.commands.push_back(last);
    DrawCommand& c = l.commands.back();
    double det = 0;
    if (!placePiece(texture, m, c, det) || c.x1 <= c.x0 || c.y1 <= c.y0 || !inverseFixed(m, det, c.transform)) {
        l.commands.pop_back();
        return true;  // dropped, as recordPiece drops it
    }
    SpanDraw& s = c.span;
    setSpanTransform(s, c.transform.matrix);
    if (!spanInRange(s, c.x0, c.y0, c.x1, c.y1)) {
        l.commands.pop_back();
        return false;  // pixman draws it
    }
    willWrite();
    s.ontoTransparent = false;  // the target has a draw before this one
    readSource(l, c.source, s, true);
    c.generation = texture.version_;
    c.weightPerRow = (std::fabs(det) * (texture.width() + 1.0) * (texture.height() + 1.0)) / (c.y1 - c.y0) + 16;
    return true;
}

bool Canvas::placePiece(const Texture& texture, const Affine& m, DrawCommand& c, double& det) const {
    const double w = texture.width();
    const double h = texture.height();
    det = m.a * m.d - m.b * m.c;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12) return false;
    // The filter reaches half a texel beyond the picture: that is its footprint.
    constexpr double kInf = std::numeric_limits<double>::infinity();
    double minX = kInf, minY = kInf, maxX = -kInf, maxY = -kInf;
    const double corners[4][2] = {{-0.5, -0.5}, {w + 0.5, -0.5}, {w + 0.5, h + 0.5}, {-0.5, h + 0.5}};
    for (int i = 0; i < 4; ++i) {
        double& x = c.corners[i][0];
        double& y = c.corners[i][1];
        m.apply(corners[i][0], corners[i][1], x, y);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY)) return false;
    // Clamped on both sides before the cast, so far-away pictures stay in range.
    const double tw = target_->width(), th = target_->height();
    c.x0 = static_cast<int>(std::clamp(std::floor(minX) - 1, 0.0, tw));
    c.y0 = static_cast<int>(std::clamp(std::floor(minY) - 1, 0.0, th));
    c.x1 = static_cast<int>(std::clamp(std::ceil(maxX) + 1, 0.0, tw));
    c.y1 = static_cast<int>(std::clamp(std::ceil(maxY) + 1, 0.0, th));
    return true;
}

// pixman maps destination to source, so it takes the inverse, in 16.16.
bool Canvas::inverseFixed(const Affine& m, double det, pixman_transform_t& t) {
    if (unturnedFastPath && m.b == 0 && m.c == 0) {
        // Unturned (most sprites, every stamp of a stroke): the turn's entries
        // are 0 whatever their rounding, so two divisions and four conversions
        // give the same matrix.
        const double ia = m.d / det, id = m.a / det;
        pixman_fixed_t xx = 0, yy = 0, x0 = 0, y0 = 0;
        if (!toFixed(ia, xx) || !toFixed(id, yy) || !toFixed(-(ia * m.tx), x0) || !toFixed(-(id * m.ty), y0))
            return false;
        t = {{{xx, 0, x0}, {0, yy, y0}, {0, 0, pixman_fixed_1}}};
        return true;
    }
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
    return pixman_transform_from_pixman_f_transform(&t, &ft);  // false out of fixed-point range
}

void Canvas::recordPiece(Pass& pass, const Affine& m, const TriangleClip* clip) {
    const Texture& texture = *pass.texture;
    const double w = texture.width();
    const double h = texture.height();
    DrawCommand c;
    double det = 0;
    if (!placePiece(texture, m, c, det)) return;
    if (clip) {
        c.x0 = std::max(c.x0, clip->x0);
        c.y0 = std::max(c.y0, clip->y0);
        c.x1 = std::min(c.x1, clip->x1);
        c.y1 = std::min(c.y1, clip->y1);
    }
    if (c.x1 <= c.x0 || c.y1 <= c.y0) return;
    // Damage-limited, a draw is cut to where its picture is not transparent:
    // under these blends a transparent sample leaves the target as it is, so
    // the pixels are the same, and a picture that changed only there damages
    // no more of the frame.
    if (damage_ && pass.plan.span && &texture != target_.get()) {
        const PixelBox content = texture.contentBounds();
        if (content.empty()) return;
        if (!(content == PixelBox{0, 0, texture.width(), texture.height()})) {
            // Every tap of a sample more than a texel outside the content is transparent.
            const double u0 = content.x0 - 1.0, v0 = content.y0 - 1.0, u1 = content.x1 + 1.0, v1 = content.y1 + 1.0;
            constexpr double kInf = std::numeric_limits<double>::infinity();
            const double tw = target_->width(), th = target_->height();
            double lx = kInf, ly = kInf, hx = -kInf, hy = -kInf;
            for (const auto& [u, v] : {std::pair{u0, v0}, std::pair{u1, v0}, std::pair{u1, v1}, std::pair{u0, v1}}) {
                double x = 0, y = 0;
                m.apply(u, v, x, y);
                lx = std::min(lx, x), hx = std::max(hx, x), ly = std::min(ly, y), hy = std::max(hy, y);
            }
            c.x0 = std::max(c.x0, static_cast<int>(std::clamp(std::floor(lx) - 1, 0.0, tw)));
            c.y0 = std::max(c.y0, static_cast<int>(std::clamp(std::floor(ly) - 1, 0.0, th)));
            c.x1 = std::min(c.x1, static_cast<int>(std::clamp(std::ceil(hx) + 1, 0.0, tw)));
            c.y1 = std::min(c.y1, static_cast<int>(std::clamp(std::ceil(hy) + 1, 0.0, th)));
            if (c.x1 <= c.x0 || c.y1 <= c.y0) return;
        }
    }

    if (!inverseFixed(m, det, c.transform)) return;

    // A target drawn into itself works from a copy of it as it stands; what
    // is drawn from elsewhere is settled first.
    if (!pass.source) {
        pass.source = &texture;
        if (texture.writer_ && texture.writer_ != this) texture.writer_->flush();
        if (&texture == target_.get()) {
            flush();
            pass.own = Texture::create(texture.width(), texture.height());
            if (!pass.own) {
                pass.failed = true;
                return;
            }
            std::memcpy(pixman_image_get_data(pass.own->image_), texture.bits(),
                        static_cast<std::size_t>(texture.width()) * texture.height() * 4);
            pass.own->version_ = Texture::nextGeneration();
            pass.source = pass.own.get();
        }
    }
    const Texture* source = pass.source;
    c.generation = source->version_;
    c.tintKey = tintKeyOf(pass.tint, pass.opacity);
    const bool multiplied = pass.multiplied;
    const std::uint8_t opacity = pass.opacity;
    const BlendPlan& plan = pass.plan;

    const pixman_transform_t& t = c.transform;
    SpanDraw& s = c.span;
    setSpanTransform(s, t.matrix);
    // An untinted picture added at a whole pixel or only scaled is pixman's
    // add loop or separable filter, faster than ours (measured side by side);
    // everything else, plain pictures drawn OVER among it, stays ours.
    const auto pixmanFaster = [&] {
        if (plan.spanOp != SpanDraw::Op::Add || multiplied || opacity != 255) return false;
        const bool wholePixels = s.xx == 0x10000 && s.yy == 0x10000 && s.xy == 0 && s.yx == 0 &&
                                 (t.matrix[0][2] & 0xffff) == 0 && (t.matrix[1][2] & 0xffff) == 0;
        const bool scaledOnly =
            s.xy == 0 && s.yx == 0 && s.xx > 0 && s.yy > 0 && !(s.xx == 0x10000 && s.yy == 0x10000);
        return wholePixels || scaledOnly;
    };
    const bool span =
        plan.span && spanCompositorEnabled() && !pixmanFaster() && spanInRange(s, c.x0, c.y0, c.x1, c.y1);

    if (span) {
        c.path = DrawCommand::Path::Span;
        s.op = plan.spanOp;
        s.texelTint = multiplied ? argbOf(pass.multiplier) : 0xffffffffu;
        s.opacity = multiplied ? 255 : opacity;
    } else {
        c.path =
            plan.kind == BlendPlan::Kind::Pixman ? DrawCommand::Path::Pixman : DrawCommand::Path::Equation;
        c.op = plan.op;
        if (multiplied) {
            if (!pass.tinted) {
                pass.tinted =
                    multipliedCopy(source->image_, source->width(), source->height(), pass.multiplier);
                if (!pass.tinted) {
                    pass.failed = true;
                    return;
                }
            }
            source = pass.tinted.get();
        }
        c.mask = plan.selfMasked                   ? DrawCommand::Mask::Self
                 : (!multiplied && opacity != 255) ? DrawCommand::Mask::Opacity
                                                   : DrawCommand::Mask::None;
        c.opacity = opacity;
        c.blend = pass.blend;
    }

    willWrite();
    DrawList& l = list();
    // The first draw into a target known to be transparent meets only transparent pixels.
    s.ontoTransparent = c.path == DrawCommand::Path::Span && l.commands.empty() && target_->knownTransparent();
    // A run of draws of one picture (a stroke's stamps) finds it last: no
    // lookup. A picture new to the list has this canvas as a reader until the flush.
    const bool repeated = !l.sources.empty() && l.sources.back().texture.get() == source;
    const std::size_t listed = l.sources.size();
    c.source = repeated ? static_cast<int>(listed) - 1 : l.addSource(*source);
    if (l.sources.size() > listed) source->readers_.push_back(this);
    readSource(l, c.source, s, c.path == DrawCommand::Path::Span);
    if (clip) {
        if (joinedIntoRectangle(l, c, *clip)) return;
        c.triangle = static_cast<int>(l.triangles.size());
        l.triangles.push_back(*clip);
        c.weightPerRow = clip->area / (c.y1 - c.y0) + 16;
    } else {
        c.weightPerRow = (std::fabs(det) * (w + 1) * (h + 1)) / (c.y1 - c.y0) + 16;
    }
    l.commands.push_back(c);
}

}  // namespace engine
