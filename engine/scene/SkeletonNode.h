#pragma once
// The title girl's skeleton: read from a JSON skeleton and its atlas; bone and
// slot names, the set-up pose's bounds and the animations with their
// durations. Animations queue on track 0; the node draws the atlas page over
// the pose bounds. A missing or malformed file gives an empty node.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/scene/Node.h"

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
    struct Slot {
        std::string name;
        std::string bone;
        Color4F color{1, 1, 1, 1};
    };

    static SkeletonNode* create(const std::string& jsonFile, const std::string& atlasFile, float scale = 1.0f);

    // Queues on `track` (only track 0 is kept). Delay 0: starts when the entry
    // queued before it ends, or at once on an empty track. Returns false for an
    // unknown animation (logged, nothing queued).
    bool addAnimation(int track, const std::string& name, bool loop, float delay = 0);
    bool setAnimation(int track, const std::string& name, bool loop);  // replaces the track
    void clearTracks();
    const Entry* current(int track = 0) const;
    std::vector<std::string> queued(int track = 0) const;

    Slot* findSlot(const std::string& name);      // null for an unknown slot
    std::vector<std::string> animationNames() const;
    std::vector<std::string> boneNames() const;
    std::optional<float> animationDuration(const std::string& name) const;
    const std::string& file() const { return file_; }
    bool loaded() const { return loaded_; }

    Rect boundingBox() const override;   // the pose's bounds under the node transform
    void onEnter() override;
    void update(float dt) override;
    void draw(Canvas& canvas, const AffineTransform& nodeToCanvas) const override;
    void describe(nlohmann::json& out) const override;

protected:
    SkeletonNode() = default;

private:
    struct Animation { std::string name; Micros duration = 0; };

    std::string file_;
    bool loaded_ = false;
    float scale_ = 1;
    Rect poseBounds_;               // in skeleton units from the root, before scale_
    std::vector<std::string> bones_;
    std::vector<Slot> slots_;
    std::vector<Animation> animations_;
    std::optional<Entry> current_;
    std::deque<Entry> queue_;
    RefPtr<Texture> page_;
};

}  // namespace engine
