#pragma once
// A skeleton's current pose: each bone's local values and world transform,
// each slot's colour, attachment and mesh deform, and the draw order. An
// animation sets what it keys at a time; what it does not key stands.
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/SkeletonData.h"

namespace engine {

struct BonePose {
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    // World: (x, y) -> (a x + b y + worldX, c x + d y + worldY), in the skeleton's space.
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
};

struct SlotPose {
    std::string name;
    std::string bone;
    Color4F color{1, 1, 1, 1};
    int attachment = -1;          // index in SkeletonData::attachments, -1 for none
    int deformFor = -1;           // the attachment `deform` was keyed for
    std::vector<float> deform;    // added to that mesh's vertex numbers
};

struct SkeletonPose {
    std::vector<BonePose> bones;
    std::vector<SlotPose> slots;
    std::vector<int> drawOrder;  // slot indices, first drawn first

    void setToSetup(const SkeletonData& data);
    // What `animation` keys goes back to its set-up value (before another takes over).
    void resetKeyedBy(const SkeletonData& data, const AnimationData& animation);
    void apply(const SkeletonData& data, const AnimationData& animation, float time);
    void updateWorld(const SkeletonData& data);

    // The slot's attachment in the skeleton's space as x, y pairs (a region's
    // corners bottom left, bottom right, top right, top left); false when it
    // has nothing to draw.
    bool vertices(const SkeletonData& data, const Atlas& atlas, int slot, std::vector<float>& out) const;
};

// The attachment's texture coordinates as u, v pairs in the page picture's own
// space (y up, texels), in the order `vertices` gives.
void attachmentUVs(const AttachmentData& attachment, const Atlas& atlas, int textureWidth, int textureHeight,
                   std::vector<float>& out);

}  // namespace engine
