// PNG pictures, as a file in the package gives them: decoded (or refused),
// then turned into a texture and drawn, as a sprite would be.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Canvas.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "fuzz/Support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::scratch();
    const std::vector<std::uint8_t> bytes(data, data + size);
    const auto image = engine::decodePng(bytes);
    // Read straight into a texture, as a sprite's picture is: the general
    // reader's pixels whenever it gives a picture. (Only the direct reader
    // takes a file whose zlib checksum alone is wrong.)
    const auto direct = engine::decodePngTexture(bytes, "fuzz.png");
    if (image) {
        if (image->width > engine::kMaxPictureSide || image->height > engine::kMaxPictureSide) __builtin_trap();
        engine::RefPtr<engine::Texture> texture(engine::Texture::fromImage(*image, "fuzz.png"));
        if (!direct || !texture || (*direct)->width() != image->width || (*direct)->height() != image->height)
            __builtin_trap();
        const std::size_t n = static_cast<std::size_t>(image->width) * image->height;
        if (!std::equal(texture->pixels(), texture->pixels() + n, (*direct)->pixels())) __builtin_trap();
        engine::RefPtr<engine::Texture> target(engine::Texture::create(16, 16));
        if (texture && target) {
            engine::Canvas canvas(target.get());
            canvas.drawTexture(*texture, engine::AffineTransform::scaling(0.5f, 0.5f), {255, 255, 255}, 200,
                               engine::BlendFunc::premultiplied());
        }
    }
    engine::AutoreleasePool::instance().drain();
    return 0;
}
