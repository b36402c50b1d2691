// Skeleton JSON and its atlas, split at the first NUL byte of the input:
// loaded (or refused), animations queued and run, drawn, as the title's girl.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/core/Ref.h"
#include "engine/render/Canvas.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SkeletonNode.h"
#include "fuzz/Support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::scratch();
    engine::TextureCache::instance().clear();
    const std::uint8_t* nul = std::find(data, data + size, std::uint8_t{0});
    const std::size_t jsonSize = static_cast<std::size_t>(nul - data);
    fuzz::put("fuzz.json", data, jsonSize);
    // Without a NUL the whole input is the JSON and the atlas has length 0. The separator goes
    // into neither file: 7 bytes with the NUL at index 2 give 2 bytes of JSON and 7 - 2 - 1 = 4 of
    // atlas.
    fuzz::put("fuzz.atlas", nul == data + size ? nul : nul + 1, nul == data + size ? 0 : size - jsonSize - 1);
    {
        // The block closes before the drain below, so these references are dropped first and do
        // not outlast the emptying of the pool.
        engine::RefPtr<engine::SkeletonNode> node(engine::SkeletonNode::create("fuzz.json", "fuzz.atlas", 0.5f));
        engine::RefPtr<engine::Texture> target(engine::Texture::create(32, 32));
        if (node && node->loaded() && target) {
            for (const std::string& name : node->animationNames()) node->addAnimation(0, name, true, 0.1f);
            engine::Canvas canvas(target.get());
            // Thirty steps of 1/30 make one second of animation, drawn once at the end.
            for (int frame = 0; frame < 30; ++frame) node->update(1.0f / 30);
            node->draw(canvas, engine::AffineTransform::translation(16, 16));
            node->boundingBox();
        }
    }
    engine::AutoreleasePool::instance().drain();
    return 0;
}
