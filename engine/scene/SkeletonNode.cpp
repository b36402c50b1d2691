#include "engine/scene/SkeletonNode.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <nlohmann/json.hpp>

#include "engine/core/JsonDepth.h"
#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/render/Canvas.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {

using nlohmann::json;

// A skeleton nests a handful of levels; a file deeper than this, or larger, is
// not one (and a parser handed 20,000 levels runs out of stack).
constexpr int kMaxDepth = 64;
constexpr std::size_t kMaxSkeletonBytes = std::size_t{8} * 1024 * 1024;
constexpr std::size_t kMaxAtlasBytes = std::size_t{1} * 1024 * 1024;

// The largest "time" found anywhere under an animation (its timelines' keys).
double lastKeyTime(const json& j, int depth = 0) {
    double t = 0;
    if (depth > kMaxDepth) return t;
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "time" && it.value().is_number())
                t = std::max(t, it.value().get<double>());
            else
                t = std::max(t, lastKeyTime(it.value(), depth + 1));
        }
    } else if (j.is_array()) {
        for (const auto& e : j) t = std::max(t, lastKeyTime(e, depth + 1));
    }
    return std::isfinite(t) ? t : 0;
}

// The page picture: the first non-blank line of the atlas.
std::string atlasPage(const std::vector<std::uint8_t>& bytes) {
    std::string text(bytes.begin(), bytes.end());
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos) continue;
        line = line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
        if (line.find(':') != std::string::npos) return {};  // a key line where the page name belongs
        // The page lies beside the atlas: only its bare file name is looked up.
        const auto slash = line.find_last_of("/\\");
        return slash == std::string::npos ? line : line.substr(slash + 1);
    }
    return {};
}

bool optionalNumber(const json& obj, const char* key, double& out) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    if (!it->is_number() || !std::isfinite(it->get<double>())) return false;
    out = it->get<double>();
    return true;
}

}  // namespace

SkeletonNode* SkeletonNode::create(const std::string& jsonFile, const std::string& atlasFile, float scale) {
    auto* node = new SkeletonNode();
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    node->file_ = jsonFile;
    node->scale_ = std::isfinite(scale) ? scale : 1;

    auto fail = [&](const std::string& why) {
        logOnce("skeleton:" + jsonFile + ":" + atlasFile, "skeleton " + jsonFile + ": " + why);
        return node;
    };
    const auto bytes = Files::instance().read(jsonFile);
    if (!bytes) return fail(bytes.error());
    if (bytes->size() > kMaxSkeletonBytes) return fail("larger than " + std::to_string(kMaxSkeletonBytes) + " bytes");
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (!jsonDepthWithin(text, kMaxDepth)) return fail("nested deeper than " + std::to_string(kMaxDepth));
    // A plain (sorted) document: an order-keeping one looks every key up in a
    // list, so an object of many keys would take minutes. The animations'
    // order in the file is noted as the parse goes.
    std::vector<std::string> animationOrder;
    std::string topKey;
    const json doc = json::parse(
        text.begin(), text.end(),
        [&](int depth, json::parse_event_t event, json& parsed) {
            if (event == json::parse_event_t::key && depth == 1) topKey = parsed.get<std::string>();
            if (event == json::parse_event_t::key && depth == 2 && topKey == "animations")
                animationOrder.push_back(parsed.get<std::string>());
            return true;
        },
        false);
    if (doc.is_discarded() || !doc.is_object()) return fail("not a JSON object");

    Rect bounds;
    if (auto sk = doc.find("skeleton"); sk != doc.end()) {
        if (!sk->is_object()) return fail("\"skeleton\" is not an object");
        double x = 0, y = 0, w = 0, h = 0;
        if (!optionalNumber(*sk, "x", x) || !optionalNumber(*sk, "y", y) ||
            !optionalNumber(*sk, "width", w) || !optionalNumber(*sk, "height", h) || w < 0 || h < 0)
            return fail("bad skeleton bounds");
        bounds =
            Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h));
    }

    std::vector<std::string> bones;
    if (auto b = doc.find("bones"); b != doc.end()) {
        if (!b->is_array()) return fail("\"bones\" is not a list");
        for (const auto& bone : *b) {
            if (!bone.is_object() || !bone.contains("name") || !bone["name"].is_string())
                return fail("a bone without a name");
            bones.push_back(bone["name"].get<std::string>());
        }
    }
    std::vector<Slot> slots;
    if (auto s = doc.find("slots"); s != doc.end()) {
        if (!s->is_array()) return fail("\"slots\" is not a list");
        for (const auto& slot : *s) {
            if (!slot.is_object() || !slot.contains("name") || !slot["name"].is_string())
                return fail("a slot without a name");
            Slot out;
            out.name = slot["name"].get<std::string>();
            if (auto bone = slot.find("bone"); bone != slot.end() && bone->is_string())
                out.bone = bone->get<std::string>();
            slots.push_back(std::move(out));
        }
    }
    std::vector<Animation> animations;
    if (auto a = doc.find("animations"); a != doc.end()) {
        if (!a->is_object()) return fail("\"animations\" is not an object");
        for (const std::string& name : animationOrder) {
            const auto it = a->find(name);
            // A name given twice counts once, where it came first (its value is the last one given).
            if (it == a->end() || std::any_of(animations.begin(), animations.end(),
                                              [&](const Animation& known) { return known.name == name; }))
                continue;
            if (!it->is_object()) return fail("animation " + name + " is not an object");
            double seconds = lastKeyTime(*it);
            if (auto d = it->find("duration"); d != it->end()) {
                if (!d->is_number() || !std::isfinite(d->get<double>()) || d->get<double>() < 0)
                    return fail("bad duration of animation " + name);
                seconds = d->get<double>();
            }
            animations.push_back({name, toMicros(std::min(seconds, 1e9))});  // kept in the clock's range
        }
    }

    const auto atlas = Files::instance().read(atlasFile);
    if (!atlas)
        return fail(atlas.error() == Files::kMissing ? "missing atlas " + atlasFile
                                                     : "atlas " + atlasFile + " " + atlas.error());
    if (atlas->size() > kMaxAtlasBytes)
        return fail("atlas " + atlasFile + " is larger than " + std::to_string(kMaxAtlasBytes) + " bytes");
    const std::string page = atlasPage(*atlas);
    if (page.empty()) return fail("atlas " + atlasFile + " names no page");

    node->poseBounds_ = bounds;
    node->bones_ = std::move(bones);
    node->slots_ = std::move(slots);
    node->animations_ = std::move(animations);
    node->page_ = TextureCache::instance().get(page);  // a missing page is logged by the cache
    node->loaded_ = true;
    node->setContentSize(Size(bounds.size.width * node->scale_, bounds.size.height * node->scale_));
    return node;
}

bool SkeletonNode::addAnimation(int track, const std::string& name, bool loop, float delay) {
    if (track != 0) {
        logOnce("skeleton-track:" + file_, "skeleton " + file_ + ": only track 0 is played");
        return false;
    }
    auto anim = std::find_if(animations_.begin(), animations_.end(),
                             [&](const Animation& a) { return a.name == name; });
    if (anim == animations_.end()) {
        logOnce("skeleton-anim:" + file_ + ":" + name, "skeleton " + file_ + ": no animation " + name);
        return false;
    }
    Entry e;
    e.animation = name;
    e.loop = loop;
    e.duration = anim->duration;
    const Micros wait = std::isfinite(delay) && delay > 0 ? toMicros(delay) : 0;
    const Entry* before = !queue_.empty() ? &queue_.back() : current_ ? &*current_ : nullptr;
    if (!before) {
        // An empty track starts it at once, or after its delay.
        e.elapsed = -wait;
        current_ = std::move(e);
        return true;
    }
    // `delay` becomes the time into the entry before at which this one starts:
    // its given delay, or with none the end of that entry (a looping one ends
    // at the end of the loop it is in).
    if (wait > 0) {
        e.delay = wait;
    } else if (before->loop && before->duration > 0) {
        const Micros into = std::max<Micros>(0, before->elapsed);
        e.delay = before->duration * (1 + into / before->duration);
    } else {
        // One that has already played out is followed now, not partway through.
        e.delay = std::max(before->duration, before->elapsed);
    }
    queue_.push_back(std::move(e));
    return true;
}

bool SkeletonNode::setAnimation(int track, const std::string& name, bool loop) {
    if (track == 0 && std::none_of(animations_.begin(), animations_.end(),
                                   [&](const Animation& a) { return a.name == name; })) {
        logOnce("skeleton-anim:" + file_ + ":" + name, "skeleton " + file_ + ": no animation " + name);
        return false;
    }
    if (track == 0) clearTracks();
    return addAnimation(track, name, loop, 0);
}

void SkeletonNode::clearTracks() {
    current_.reset();
    queue_.clear();
}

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

SkeletonNode::Slot* SkeletonNode::findSlot(const std::string& name) {
    for (Slot& s : slots_)
        if (s.name == name) return &s;
    return nullptr;
}

std::vector<std::string> SkeletonNode::animationNames() const {
    std::vector<std::string> names;
    for (const Animation& a : animations_) names.push_back(a.name);
    return names;
}

std::vector<std::string> SkeletonNode::boneNames() const {
    return bones_;
}

std::optional<float> SkeletonNode::animationDuration(const std::string& name) const {
    for (const Animation& a : animations_)
        if (a.name == name) return static_cast<float>(toSeconds(a.duration));
    return std::nullopt;
}

Rect SkeletonNode::boundingBox() const {
    if (!loaded_) return Node::boundingBox();
    const Rect scaled(poseBounds_.origin.x * scale_, poseBounds_.origin.y * scale_,
                      poseBounds_.size.width * scale_, poseBounds_.size.height * scale_);
    return scaled.transformed(nodeToParent());
}

void SkeletonNode::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void SkeletonNode::update(float dt) {
    if (!current_) return;
    current_->elapsed += toMicros(dt);
    // Hand over to the next entry when it is due, carrying the time past it.
    while (!queue_.empty() && current_->elapsed >= queue_.front().delay) {
        const Micros over = current_->elapsed - queue_.front().delay;
        current_ = std::move(queue_.front());
        queue_.pop_front();
        current_->elapsed = over;
    }
}

void SkeletonNode::draw(Canvas& canvas, const AffineTransform& nodeToCanvas) const {
    if (!loaded_ || !page_ || poseBounds_.empty()) return;
    // Hidden slots (alpha 0) take the page with them; the placeholder has one picture for all.
    float alpha = slots_.empty() ? 1.0f : 0.0f;
    for (const Slot& s : slots_) alpha = std::max(alpha, std::clamp(s.color.a, 0.0f, 1.0f));
    const auto o = static_cast<std::uint8_t>(std::lround(opacity() * alpha));
    const Texture& t = *page_;
    const AffineTransform toPose =
        AffineTransform::translation(poseBounds_.origin.x * scale_, poseBounds_.origin.y * scale_) *
        AffineTransform::scaling(poseBounds_.size.width * scale_ / static_cast<float>(t.width()),
                                 poseBounds_.size.height * scale_ / static_cast<float>(t.height()));
    canvas.drawTexture(t, nodeToCanvas * toPose, color(), o, BlendFunc::premultiplied());
}

void SkeletonNode::describe(nlohmann::json& out) const {
    Node::describe(out);
    out["file"] = file_;
    json sk;
    sk["current"] = current_ ? json(current_->animation) : json(nullptr);
    sk["elapsed"] = current_ ? toSeconds(std::max<Micros>(0, current_->elapsed)) : 0.0;
    sk["queue"] = queued();
    out["skeleton"] = std::move(sk);
}

}  // namespace engine
