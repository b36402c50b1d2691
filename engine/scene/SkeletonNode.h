#pragma once
// The title girl's skeleton as a node: read from a JSON skeleton and its text
// atlas, posed by the animation playing on track 0, drawn slot by slot in
// draw order with its regions and meshes. A missing, damaged or oversized file
// gives an empty node and one log line.
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/scene/Node.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonPose.h"

namespace engine {

class Texture;

class SkeletonNode : public Node {
public:
    struct Entry {
        std::string animation;
        bool loop = false;
        Micros delay = 0;
        Micros duration = 0;
        Micros elapsed = 0;
    };
    using Slot = SlotPose;

    static SkeletonNode* create(const std::string& jsonFile, const std::string& atlasFile, float scale = 1.0f);

    // Queues on `track` (only track 0 is kept). Delay 0: starts when the entry
    // queued before it ends, or at once on an empty track. Returns false for an
    // unknown animation (logged, nothing queued).
    bool addAnimation(int track, const std::string& name, bool loop, float delay = 0);
    bool setAnimation(int track, const std::string& name, bool loop);  // replaces the track
    // Empties the track; the pose stays as it stands.
    void clearTracks();
    const Entry* current(int track = 0) const;
    std::vector<std::string> queued(int track = 0) const;

    Slot* findSlot(const std::string& name);  // null for an unknown slot; its colour's alpha hides it
    std::vector<std::string> animationNames() const;
    std::vector<std::string> boneNames() const;
    std::optional<float> animationDuration(const std::string& name) const;
    const std::string& file() const { return file_; }
    bool loaded() const { return loaded_; }
    const SkeletonData& data() const { return data_; }
    const SkeletonPose& pose() const { return pose_; }

    // The smallest rectangle around the visible attachments of the pose, in the node's space.
    Rect poseBox() const;
    Rect boundingBox() const override;  // poseBox under the node transform
    void onEnter() override;
    void update(float dt) override;
    void draw(Canvas& canvas, const AffineTransform& nodeToCanvas) const override;
    void describe(nlohmann::json& out) const override;

protected:
    SkeletonNode() = default;

private:
    void applyCurrent();
    bool visible(int slot) const;

    std::string file_;
    bool loaded_ = false;
    SkeletonData data_;
    Atlas atlas_;
    SkeletonPose pose_;
    int applied_ = -1;  // the animation the pose was last set by
    std::vector<RefPtr<Texture>> pages_;
    std::vector<std::vector<float>> uvs_;  // per attachment, in its page picture's texels
    std::optional<Entry> current_;
    std::deque<Entry> queue_;
    mutable std::vector<float> scratch_;
};

}  // namespace engine
