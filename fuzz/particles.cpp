// Particle plists, embedded pictures included: loaded (or refused), then run
// for a second and drawn, as a burst in a scene is.
#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/render/Canvas.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ParticleSystem.h"
#include "fuzz/Support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::scratch();
    // Each input is a file of its own: nothing of the last one is cached.
    engine::TextureCache::instance().clear();
    fuzz::put("fuzz.plist", data, size);
    {
        engine::RefPtr<engine::ParticleSystem> system(engine::ParticleSystem::create("fuzz.plist"));
        engine::RefPtr<engine::Texture> target(engine::Texture::create(32, 32));
        if (system && target && system->loaded()) {
            engine::Canvas canvas(target.get());
            system->setPosition(16, 16);
            for (int frame = 0; frame < 60; ++frame) {
                system->update(1.0f / 60);
                if (frame % 15 == 0) system->draw(canvas, engine::AffineTransform::translation(16, 16));
            }
        }
    }
    engine::AutoreleasePool::instance().drain();
    return 0;
}
