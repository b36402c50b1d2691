// PNG pictures, as a file in the package gives them: decoded (or refused),
// then turned into a texture and drawn, as a sprite would be.
#include <cstdint>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Canvas.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "fuzz/Support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::scratch();
    const auto image = engine::decodePng(std::vector<std::uint8_t>(data, data + size));
    if (image) {
        if (image->width > engine::kMaxPictureSide || image->height > engine::kMaxPictureSide) __builtin_trap();
        engine::RefPtr<engine::Texture> texture(engine::Texture::fromImage(*image, "fuzz.png"));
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
