// Skeleton JSON and its atlas, split at the first NUL byte of the input: the
// atlas read alone, the skeleton read against it (or against no regions when
// the atlas is refused), then loaded as the title's girl, every animation
// played, posed and drawn.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/core/Ref.h"
#include "engine/render/Canvas.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SkeletonNode.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/SkeletonPose.h"
#include "engine/skeleton/SkeletonReader.h"
#include "fuzz/Support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::scratch();
    engine::TextureCache::instance().clear();
    const std::uint8_t* nul = std::find(data, data + size, std::uint8_t{0});
    const std::size_t jsonSize = static_cast<std::size_t>(nul - data);
    const std::uint8_t* atlasData = nul == data + size ? nul : nul + 1;
    const std::size_t atlasSize = nul == data + size ? 0 : size - jsonSize - 1;
    const std::string_view json(reinterpret_cast<const char*>(data), jsonSize);
    const std::string_view atlasText(reinterpret_cast<const char*>(atlasData), atlasSize);

    auto atlas = engine::readAtlas(atlasText);
    const engine::Atlas regions = atlas ? *atlas : engine::Atlas{};
    if (auto read = engine::readSkeleton(json, regions, 2.0f)) {
        // Every animation at a few times, from the set-up pose, with every slot's vertices.
        engine::SkeletonPose pose;
        pose.setToSetup(read->data);
        std::vector<float> out;
        for (const engine::AnimationData& a : read->data.animations)
            for (float t : {-1.0f, 0.0f, 0.3f, a.duration, a.duration + 1}) {
                pose.apply(read->data, a, t);
                pose.updateWorld(read->data);
                for (std::size_t s = 0; s < pose.slots.size(); ++s)
                    pose.vertices(read->data, regions, static_cast<int>(s), out);
                pose.resetKeyedBy(read->data, a);
            }
        for (const engine::AttachmentData& a : read->data.attachments) engine::attachmentUVs(a, regions, 7, 5, out);
    }

    fuzz::put("fuzz.json", data, jsonSize);
    fuzz::put("fuzz.atlas", atlasData, atlasSize);
    {
        engine::RefPtr<engine::SkeletonNode> node(engine::SkeletonNode::create("fuzz.json", "fuzz.atlas", 0.5f));
        engine::RefPtr<engine::Texture> target(engine::Texture::create(32, 32));
        if (node && node->loaded() && target) {
            for (const std::string& name : node->animationNames()) node->addAnimation(0, name, true, 0.1f);
            engine::Canvas canvas(target.get());
            for (int frame = 0; frame < 30; ++frame) node->update(1.0f / 30);
            node->draw(canvas, engine::AffineTransform::translation(16, 16));
            node->boundingBox();
        }
    }
    engine::AutoreleasePool::instance().drain();
    return 0;
}
