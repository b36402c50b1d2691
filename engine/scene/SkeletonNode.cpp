/*
 * Loads a skeleton with its atlas, plays a queue of animations on it and draws the resulting pose
 * as textured triangles. create fills data_, atlas_, pages_ and uvs_, which refer to each other by
 * index. Each update adds time to current_, hands over to queue_ when an entry is due, and
 * applyCurrent turns the time into pose_. poseBox and draw then read that pose slot by slot
 * through scratch_, a shared buffer that the next slot overwrites.
 */
#include "engine/scene/SkeletonNode.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/render/Canvas.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/skeleton/SkeletonReader.h"

namespace engine {

namespace {

using nlohmann::json;

BlendFunc blendOf(SlotBlend b) {
    // Pictures are premultiplied.
    switch (b) {
        // The colour already carries its alpha, so the source factor is One; SrcAlpha would darken
        // soft edges a second time.
        case SlotBlend::Additive: return {BlendFactor::One, BlendFactor::One};
        // Where the picture is transparent the source is 0 and the target keeps its full value.
        case SlotBlend::Multiply: return {BlendFactor::DstColor, BlendFactor::OneMinusSrcAlpha};
        case SlotBlend::Screen: return {BlendFactor::One, BlendFactor::OneMinusSrcColor};
        case SlotBlend::Normal: break;
    }
    return BlendFunc::premultiplied();
}

std::uint8_t byte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

// Two triangles sharing the diagonal 0-2, for region corners that run round the outline.
constexpr std::uint16_t kQuad[6] = {0, 1, 2, 2, 3, 0};

}  // namespace

SkeletonNode* SkeletonNode::create(const std::string& jsonFile, const std::string& atlasFile, float scale) {
    auto* node = new SkeletonNode();
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    // Owned by the pool from here on, so the early returns below can hand back the empty node
    // without any clean-up.
    node->autorelease();
    node->file_ = jsonFile;

    auto fail = [&](const std::string& why) {
        logOnce("skeleton:" + jsonFile + ":" + atlasFile, "skeleton " + jsonFile + ": " + why);
        return node;
    };
    const auto bytes = Files::instance().read(jsonFile);
    if (!bytes) return fail(bytes.error());
    const auto atlasBytes = Files::instance().read(atlasFile);
    if (!atlasBytes)
        return fail(atlasBytes.error() == Files::kMissing ? "missing atlas " + atlasFile
                                                          : "atlas " + atlasFile + " " + atlasBytes.error());
    auto atlas = readAtlas(std::string_view(reinterpret_cast<const char*>(atlasBytes->data()), atlasBytes->size()));
    if (!atlas) return fail("atlas " + atlasFile + ": " + atlas.error());
    // The atlas has to be parsed before this, as attachments name their regions by index into it.
    auto read = readSkeleton(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), *atlas,
                             std::isfinite(scale) ? scale : 1.0f);
    if (!read) return fail(read.error());

    if (!read->notApplied.empty()) {
        std::string list;
        for (const std::string& what : read->notApplied) list += (list.empty() ? "" : ", ") + what;
        logOnce("skeleton-unapplied:" + jsonFile, "skeleton " + jsonFile + ": not applied: " + list);
    }
    node->data_ = std::move(read->data);
    node->atlas_ = std::move(*atlas);
    // A page that fails to load still takes its place as a null entry, because regions find their
    // page by position.
    for (const AtlasPage& page : node->atlas_.pages)
        node->pages_.emplace_back(TextureCache::instance().get(page.file));  // a missing page is logged by the cache
    // One list per attachment, left empty where there is no region or page picture; draw skips a
    // list whose length does not match the vertices.
    node->uvs_.resize(node->data_.attachments.size());
    for (std::size_t i = 0; i < node->uvs_.size(); ++i) {
        const AttachmentData& a = node->data_.attachments[i];
        if (a.region < 0) continue;
        const Texture* page = node->pages_[static_cast<std::size_t>(node->atlas_.regions[static_cast<std::size_t>(a.region)].page)].get();
        if (page) attachmentUVs(a, node->atlas_, page->width(), page->height(), node->uvs_[i]);
    }
    node->pose_.setToSetup(node->data_);
    node->pose_.updateWorld(node->data_);
    node->loaded_ = true;
    // Measured once, from the set-up pose. Animations do not change the content size; boundingBox
    // follows the current pose.
    node->setContentSize(node->poseBox().size);
    return node;
}

bool SkeletonNode::addAnimation(int track, const std::string& name, bool loop, float delay) {
    if (track != 0) {
        logOnce("skeleton-track:" + file_, "skeleton " + file_ + ": only track 0 is played");
        return false;
    }
    const AnimationData* anim = data_.findAnimation(name);
    if (!anim) {
        logOnce("skeleton-anim:" + file_ + ":" + name, "skeleton " + file_ + ": no animation " + name);
        return false;
    }
    Entry e;
    e.animation = name;
    e.loop = loop;
    e.duration = toMicros(anim->duration);
    // A negative, infinite or NaN delay counts as none.
    const Micros wait = std::isfinite(delay) && delay > 0 ? toMicros(delay) : 0;
    // The new entry follows the last one queued, or the playing one if the queue is empty.
    const Entry* before = !queue_.empty() ? &queue_.back() : current_ ? &*current_ : nullptr;
    if (!before) {
        // An empty track starts it at once, or after its delay.
        e.elapsed = -wait;
        current_ = std::move(e);
        applyCurrent();
        return true;
    }
    // `delay` becomes the time into the entry before at which this one starts:
    // its given delay, or with none the end of that entry (a looping one ends
    // at the end of the loop it is in).
    if (wait > 0) {
        e.delay = wait;
    } else if (before->loop && before->duration > 0) {
        const Micros into = std::max<Micros>(0, before->elapsed);
        // Whole loops are counted by integer division: 5 s into a 2 s loop gives 2 * (1 + 2) = 6
        // s. An entry still waiting counts as 0 s in, so its first loop is played out.
        e.delay = before->duration * (1 + into / before->duration);
    } else {
        // One that has already played out is followed now, not partway through.
        e.delay = std::max(before->duration, before->elapsed);
    }
    queue_.push_back(std::move(e));
    return true;
}

bool SkeletonNode::setAnimation(int track, const std::string& name, bool loop) {
    // Checked before the track is cleared, so an unknown name leaves the present animation
    // playing.
    if (track == 0 && !data_.findAnimation(name)) {
        logOnce("skeleton-anim:" + file_ + ":" + name, "skeleton " + file_ + ": no animation " + name);
        return false;
    }
    if (track == 0) clearTracks();
    return addAnimation(track, name, loop, 0);
}

void SkeletonNode::clearTracks() {
    // applied_ is kept, so the next animation can still reset what the cleared one had keyed.
    current_.reset();
    queue_.clear();
}

// Points into current_: a hand-over in update replaces what it shows, and clearTracks ends its
// life. An entry waiting out its delay is returned too, with negative elapsed.
const SkeletonNode::Entry* SkeletonNode::current(int track) const {
    return track == 0 && current_ ? &*current_ : nullptr;
}

std::vector<std::string> SkeletonNode::queued(int track) const {
    std::vector<std::string> names;
    if (track != 0) return names;
    names.reserve(queue_.size());
    for (const Entry& e : queue_) names.push_back(e.animation);
    return names;
}

// Gives access to the live pose, so a change made through it shows in the next draw.
SkeletonNode::Slot* SkeletonNode::findSlot(const std::string& name) {
    const auto it = data_.slotIndex.find(name);
    return it == data_.slotIndex.end() ? nullptr : &pose_.slots[static_cast<std::size_t>(it->second)];
}

std::vector<std::string> SkeletonNode::animationNames() const {
    std::vector<std::string> names;
    names.reserve(data_.animations.size());
    for (const AnimationData& a : data_.animations) names.push_back(a.name);
    return names;
}

std::vector<std::string> SkeletonNode::boneNames() const {
    std::vector<std::string> names;
    for (const BoneData& b : data_.bones) names.push_back(b.name);
    return names;
}

std::optional<float> SkeletonNode::animationDuration(const std::string& name) const {
    const AnimationData* a = data_.findAnimation(name);
    if (!a) return std::nullopt;
    // Goes through Micros so that the result agrees with the duration the queue works with.
    return static_cast<float>(toSeconds(toMicros(a->duration)));
}

// The node's own opacity plays no part here, so a fully faded node still has a pose box.
bool SkeletonNode::visible(int slot) const {
    const SlotPose& s = pose_.slots[static_cast<std::size_t>(slot)];
    if (s.attachment < 0) return false;
    const AttachmentData& a = data_.attachments[static_cast<std::size_t>(s.attachment)];
    return a.type != AttachmentData::Type::Other && s.color.a * a.color.a > 0;
}

Rect SkeletonNode::poseBox() const {
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (std::size_t i = 0; i < pose_.slots.size(); ++i) {
        if (!visible(static_cast<int>(i)) || !pose_.vertices(data_, atlas_, static_cast<int>(i), scratch_)) continue;
        for (std::size_t k = 0; k + 1 < scratch_.size(); k += 2) {
            minX = std::min(minX, scratch_[k]), maxX = std::max(maxX, scratch_[k]);
            minY = std::min(minY, scratch_[k + 1]), maxY = std::max(maxY, scratch_[k + 1]);
        }
    }
    // With no visible vertex the limits are still inverted infinities, and the box is empty.
    if (!(minX <= maxX) || !(minY <= maxY)) return {};
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

Rect SkeletonNode::boundingBox() const {
    if (!loaded_) return Node::boundingBox();
    return poseBox().transformed(nodeToParent());
}

void SkeletonNode::onEnter() {
    Node::onEnter();
    // Time advances in update, so an animation added earlier holds its first frame until updates
    // run.
    scheduleUpdate();
}

void SkeletonNode::applyCurrent() {
    // A negative elapsed is delay still to run; the pose stays as it was until it reaches 0.
    if (!current_ || current_->elapsed < 0) return;
    const auto it = data_.animationIndex.find(current_->animation);
    if (it == data_.animationIndex.end()) return;
    const int index = static_cast<int>(it->second);
    const AnimationData& anim = data_.animations[it->second];
    // What the one before keyed and this one does not goes back to set-up.
    if (applied_ >= 0 && applied_ != index) pose_.resetKeyedBy(data_, data_.animations[static_cast<std::size_t>(applied_)]);
    applied_ = index;
    double time = toSeconds(current_->elapsed);
    // Wrapped while still a double: 5.5 s in a 2 s loop gives 1.5 s. A float near 200000 s moves
    // in steps of 1/64 s, which would make a long-running loop jerk.
    if (current_->loop && anim.duration > 0) time = std::fmod(time, static_cast<double>(anim.duration));
    pose_.apply(data_, anim, static_cast<float>(std::min(time, 1e9)));
    // World transforms are derived from the values just applied, so this comes last.
    pose_.updateWorld(data_);
}

void SkeletonNode::update(float dt) {
    // Entries are queued only behind a current one and both are cleared together, so no current
    // entry means an empty queue.
    if (!current_) return;
    current_->elapsed += toMicros(dt);
    // Hand over to the next entry when it is due, carrying the time past it.
    while (!queue_.empty() && current_->elapsed >= queue_.front().delay) {
        // Taken before current_ is overwritten. One long step can pass several entries: 5 s
        // against delays of 2 s and 1 s leaves the third entry 2 s in.
        const Micros over = current_->elapsed - queue_.front().delay;
        current_ = std::move(queue_.front());
        queue_.pop_front();
        current_->elapsed = over;
    }
    // Applied once, after all hand-overs, so entries passed over within the step never touch the
    // pose. The last entry stays current after its end and keeps gaining time, which addAnimation
    // relies on.
    applyCurrent();
}

void SkeletonNode::draw(Canvas& canvas, const AffineTransform& nodeToCanvas) const {
    if (!loaded_ || opacity() == 0) return;
    std::vector<TexturedVertex> corners;
    const Color3B tint = color();
    // Holds slot indices, and later ones cover earlier ones.
    for (const int slot : pose_.drawOrder) {
        if (!visible(slot) || !pose_.vertices(data_, atlas_, slot, scratch_)) continue;
        const SlotPose& s = pose_.slots[static_cast<std::size_t>(slot)];
        const AttachmentData& a = data_.attachments[static_cast<std::size_t>(s.attachment)];
        const Texture* page = pages_[static_cast<std::size_t>(atlas_.regions[static_cast<std::size_t>(a.region)].page)].get();
        const std::vector<float>& uv = uvs_[static_cast<std::size_t>(s.attachment)];
        if (!page || uv.size() != scratch_.size()) continue;
        corners.resize(scratch_.size() / 2);
        for (std::size_t v = 0; v < corners.size(); ++v) {
            // Vertices are mapped to canvas space here, as drawTriangles is given no transform.
            const Vec2 p = nodeToCanvas.apply({scratch_[v * 2], scratch_[v * 2 + 1]});
            corners[v] = {p.x, p.y, uv[v * 2], uv[v * 2 + 1]};
        }
        // Node, slot and attachment colours multiply: 255 with 0.5 and 0.5 gives 63.75, rounded to
        // 64.
        const Color3B shade{byte(tint.r / 255.0f * s.color.r * a.color.r), byte(tint.g / 255.0f * s.color.g * a.color.g),
                            byte(tint.b / 255.0f * s.color.b * a.color.b)};
        const std::uint8_t alpha = byte(opacity() / 255.0f * s.color.a * a.color.a);
        const bool region = a.type == AttachmentData::Type::Region;
        canvas.drawTriangles(*page, corners.data(), static_cast<int>(corners.size()), region ? kQuad : a.triangles.data(),
                             region ? 6 : static_cast<int>(a.triangles.size()), shade, alpha,
                             blendOf(data_.slots[static_cast<std::size_t>(slot)].blend));
    }
}

void SkeletonNode::describe(nlohmann::json& out) const {
    Node::describe(out);
    out["file"] = file_;
    json sk;
    sk["current"] = current_ ? json(current_->animation) : json(nullptr);
    // Total time over all loops, not the wrapped time used for posing; a waiting entry shows 0.
    sk["elapsed"] = current_ ? toSeconds(std::max<Micros>(0, current_->elapsed)) : 0.0;
    sk["queue"] = queued();
    out["skeleton"] = std::move(sk);
}

}  // namespace engine
