/*
 * Owns a pixman bitmap, fills it from decoded images, and hands its pixels out for writing or
 * reading. Access for writing first runs every recorded draw into or out of the texture, then
 * takes a new generation number. Access for reading runs only the draws into it and takes no new
 * number itself. The content box and the span compositor's copies are stamped with the generation
 * they were made from, so a change makes them stale without any call to clear them.
 */
#include "engine/render/Texture.h"

#include <pixman.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>

#include "engine/render/Canvas.h"
#include "engine/render/Image.h"
#include "engine/render/SampleCache.h"
#include "engine/render/SpanCompositor.h"

namespace engine {

namespace {
// At this limit a picture takes 16384 * 16384 * 4 = 2^30 bytes, so its stride and byte count still
// fit a 32-bit int.
constexpr int kMaxSide = 16384;
}

Texture* Texture::create(int width, int height, const std::string& file) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
    // pixman allocates zeroed bits: fully transparent.
    pixman_image_t* image = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, nullptr, width * 4);
    if (!image) return nullptr;
    auto* t = new Texture();
    t->width_ = width;
    t->height_ = height;
    t->file_ = file;
    t->image_ = image;
    t->version_ = nextGeneration();
    // Must follow the new version, which the box is stamped with. The empty box makes
    // knownTransparent() hold until the generation changes.
    t->setContentBounds({});
    // The caller gets no reference of its own and must retain the texture to keep it past the
    // pool's next drain.
    t->autorelease();
    return t;
}

namespace {

// c * a / 255 rounded to nearest (never a tie), without a division: two
// channels side by side in one word (neither lane carries into the other).
inline std::uint32_t times(std::uint32_t pair, std::uint32_t a) {
    // For c = 200, a = 128: 25600 + 128 = 25728, plus 25728 >> 8 = 100 gives 25828, and >> 8 gives
    // 100 (exactly 100.39). A lane peaks at 65153 + 254 = 65407, below 65536.
    pair = pair * a + 0x800080u;
    return ((pair + ((pair >> 8) & 0xff00ffu)) >> 8) & 0xff00ffu;
}

// From a word holding A, R, G, B from the top byte.
inline std::uint32_t premultiplied(std::uint32_t argb) {
    const std::uint32_t a = argb >> 24;
    // Red and blue share one multiplication; green goes alone in the low lane and is shifted back.
    return (a << 24) | times(argb & 0xff00ffu, a) | (times((argb >> 8) & 0xffu, a) << 8);
}

}  // namespace

void Texture::premultiplyRgba(std::uint32_t* pixels, std::size_t count) {
    auto* bytes = reinterpret_cast<std::uint8_t*>(pixels);
    if constexpr (std::endian::native == std::endian::little) {
        // The word reads A, B, G, R from the top byte: red and blue trade places.
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t p = pixels[i], a = p >> 24;
            const std::uint32_t br = times(p & 0xff00ffu, a);
            // Bytes FF 00 00 80 (half-transparent red) read as 0x800000FF; br is 0x80, and the
            // result is 0x80800000.
            pixels[i] = (a << 24) | (br >> 16) | ((br & 0xffu) << 16) | (times((p >> 8) & 0xffu, a) << 8);
        }
    } else {
        for (std::size_t i = 0; i < count; ++i, bytes += 4)
            pixels[i] = premultiplied((std::uint32_t{bytes[3]} << 24) | (std::uint32_t{bytes[0]} << 16) |
                                      (std::uint32_t{bytes[1]} << 8) | bytes[2]);
    }
}

Texture* Texture::fromImage(const Image& image, const std::string& file) {
    // The copy below trusts this: rows are width * 4 bytes with no padding, so matching sizes let
    // one memcpy fill the bitmap exactly.
    if (image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) return nullptr;
    Texture* t = create(image.width, image.height, file);
    if (!t) return nullptr;
    // Takes a new generation, so the empty content box from create() no longer counts and
    // contentBounds() will scan the copied pixels.
    std::uint32_t* out = t->pixels();
    std::memcpy(out, image.rgba.data(), image.rgba.size());
    premultiplyRgba(out, image.rgba.size() / 4);
    return t;
}

void Texture::commitPixels() {
    // Zeros are written only over pixels known to be zero with no draw waiting, so the content
    // stays the same and needs no new generation.
    if (!image_ || writer_ || !knownTransparent()) return;
    std::memset(pixman_image_get_data(image_), 0, static_cast<std::size_t>(width_) * height_ * 4);
}

Texture::~Texture() {
    forgetFilteredSamples(this);
    if (image_) pixman_image_unref(image_);
}

void Texture::settleForRead() const {
    if (writer_) writer_->flush();
}

void Texture::settle() const {
    // Draws recorded from this texture must sample it before the caller changes it. Each flush has
    // to take its canvas out of readers_, or the loop would not end.
    settleForRead();
    while (!readers_.empty()) readers_.back()->flush();
}

const std::uint32_t* Texture::bits() const {
    return image_ ? pixman_image_get_data(image_) : nullptr;
}

std::uint64_t Texture::nextGeneration() {
    // The first number given is 1, so the 0 that a fresh KeptCopy starts with matches no created
    // texture.
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

pixman_image* Texture::pixman() const {
    settle();
    version_ = nextGeneration();
    return image_;
}

std::uint32_t* Texture::pixels() const {
    settle();
    // The number is taken when the pointer is handed out; later writes through a kept pointer go
    // unnoticed, so ask again before each round of changes.
    version_ = nextGeneration();
    return image_ ? pixman_image_get_data(image_) : nullptr;
}

const std::uint32_t* Texture::pixelsForReading() const {
    settleForRead();
    return bits();
}

Texture::SpanCopy Texture::keptCopy(KeptCopy& kept, BuildCopy build) const {
    if (!kept.copy || kept.generation != version_) {
        settleForRead();
        // Replaces only this texture's reference: a caller still holding the previous copy keeps
        // it alive and unchanged.
        kept.copy = std::make_shared<const std::vector<std::uint32_t>>(build(bits(), width_, height_, width_));
        kept.generation = version_;
    }
    return kept.copy;
}

Texture::SpanCopy Texture::spanQuads() const {
    return keptCopy(quads_, buildSpanQuads);
}

Texture::SpanCopy Texture::spanPadded() const {
    return keptCopy(padded_, buildSpanPadded);
}

PixelBox Texture::contentBounds() const {
    settleForRead();
    if (contentGeneration_ == version_ || !image_) return content_;
    // Starts inside out so the first row with content sets all sides. In a 4 x 3 texture with only
    // pixel (2, 1) set, the result is {2, 1, 3, 2}.
    PixelBox box{width_, height_, 0, 0};
    const std::uint32_t* p = bits();
    for (int y = 0; y < height_; ++y, p += width_) {
        int x0 = 0, x1 = width_;
        while (x0 < x1 && p[x0] == 0) ++x0;
        // Past this test the row has a nonzero pixel, which stops the scan from the right.
        if (x0 == x1) continue;
        while (p[x1 - 1] == 0) --x1;
        box = {std::min(box.x0, x0), std::min(box.y0, y), std::max(box.x1, x1), y + 1};
    }
    setContentBounds(box.empty() ? PixelBox{} : box);
    return content_;
}

void Texture::straightRows(int firstRow, int rows, std::uint8_t* out) const {
    // Every (alpha, channel) pair's straight value, rounded: one look-up a channel.
    static const auto* table = [] {
        auto* t = new std::uint8_t[256 * 256]();
        // Alpha 0 keeps its zeroed row, so transparent pixels come out as 0, 0, 0. For a = 128, c
        // = 64 the entry is (16320 + 64) / 128 = 128; a channel above its alpha is held at 255.
        for (int a = 1; a < 256; ++a)
            for (int c = 0; c < 256; ++c)
                t[a * 256 + c] = static_cast<std::uint8_t>(std::min(255, (c * 255 + a / 2) / a));
        return t;
    }();
    settleForRead();
    // The row range is not checked: it must lie within the texture, and out must hold width * rows
    // * 4 bytes.
    const std::uint32_t* in = bits() + static_cast<std::size_t>(firstRow) * width_;
    const std::size_t n = static_cast<std::size_t>(width_) * rows;
    for (std::size_t i = 0; i < n; ++i, out += 4) {
        const std::uint32_t p = in[i];
        const std::uint8_t* un = table + (p >> 24) * 256;
        out[0] = un[(p >> 16) & 0xff];
        out[1] = un[(p >> 8) & 0xff];
        out[2] = un[p & 0xff];
        out[3] = static_cast<std::uint8_t>(p >> 24);
    }
}

Image Texture::toImage() const {
    Image image;
    image.width = width_;
    image.height = height_;
    image.rgba.resize(static_cast<std::size_t>(width_) * height_ * 4);
    if (image_) straightRows(0, height_, image.rgba.data());
    return image;
}

// Counts each pixel with alpha above 0, half-transparent ones included.
long Texture::opaquePixels() const {
    settleForRead();
    const std::uint32_t* in = bits();
    const std::size_t n = static_cast<std::size_t>(width_) * height_;
    long count = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (in[i] >> 24) ++count;
    return count;
}

}  // namespace engine
