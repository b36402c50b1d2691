#include "engine/render/Texture.h"

#include <pixman.h>

#include <cstring>

#include "engine/render/Image.h"

namespace engine {

namespace {
constexpr int kMaxSide = 16384;
}

Texture* Texture::create(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
    // pixman allocates zeroed bits: fully transparent.
    pixman_image_t* image = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, nullptr, width * 4);
    if (!image) return nullptr;
    auto* t = new Texture();
    t->width_ = width;
    t->height_ = height;
    t->image_ = image;
    t->autorelease();
    return t;
}

Texture* Texture::fromImage(const Image& image, const std::string& file) {
    if (image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) return nullptr;
    Texture* t = create(image.width, image.height);
    if (!t) return nullptr;
    t->file_ = file;
    std::uint32_t* out = t->pixels();
    const std::uint8_t* in = image.rgba.data();
    const std::size_t n = static_cast<std::size_t>(image.width) * image.height;
    for (std::size_t i = 0; i < n; ++i, in += 4) {
        const std::uint32_t a = in[3];
        const std::uint32_t r = (in[0] * a + 127) / 255;
        const std::uint32_t g = (in[1] * a + 127) / 255;
        const std::uint32_t b = (in[2] * a + 127) / 255;
        out[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
    return t;
}

Texture::~Texture() {
    if (image_) pixman_image_unref(image_);
}

std::uint32_t* Texture::pixels() const {
    return image_ ? pixman_image_get_data(image_) : nullptr;
}

Image Texture::toImage() const {
    Image image;
    image.width = width_;
    image.height = height_;
    const std::size_t n = static_cast<std::size_t>(width_) * height_;
    image.rgba.resize(n * 4);
    const std::uint32_t* in = pixels();
    std::uint8_t* out = image.rgba.data();
    for (std::size_t i = 0; i < n; ++i, out += 4) {
        const std::uint32_t p = in[i];
        const std::uint32_t a = p >> 24;
        if (a == 0) {
            out[0] = out[1] = out[2] = out[3] = 0;
            continue;
        }
        auto un = [a](std::uint32_t c) {
            const std::uint32_t v = (c * 255 + a / 2) / a;
            return static_cast<std::uint8_t>(v > 255 ? 255 : v);
        };
        out[0] = un((p >> 16) & 0xff);
        out[1] = un((p >> 8) & 0xff);
        out[2] = un(p & 0xff);
        out[3] = static_cast<std::uint8_t>(a);
    }
    return image;
}

long Texture::opaquePixels() const {
    const std::uint32_t* in = pixels();
    const std::size_t n = static_cast<std::size_t>(width_) * height_;
    long count = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (in[i] >> 24) ++count;
    return count;
}

}  // namespace engine
