#include "hosts/runner/Monkey.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <typeinfo>
#include <utility>

#include "engine/scene/Sprite.h"

namespace makeover {

namespace {

using Kind = Command::Kind;

Command make(Kind kind) {
    Command c;
    c.kind = kind;
    return c;
}

Command touch(Kind kind, double x, double y, int id = 0) {
    Command c = make(kind);
    c.x = x;
    c.y = y;
    c.id = id;
    return c;
}

Command frames(long n) {
    Command c = make(Kind::Frames);
    c.count = n;
    return c;
}

}  // namespace

std::vector<MonkeyTarget> monkeyTargets(const engine::Node* root, engine::Size world) {
    std::vector<MonkeyTarget> out;
    if (!root || !(world.width > 0) || !(world.height > 0)) return out;
    const engine::Rect screen(0, 0, world.width, world.height);
    const float half = world.width * world.height / 2;
    // Depth first in the order of the children, without recursion: a tree is
    // as deep as the game makes it.
    std::vector<std::pair<const engine::Node*, engine::AffineTransform>> stack = {
        {root, root->nodeToParent()}};
    while (!stack.empty()) {
        auto [node, toWorld] = stack.back();
        stack.pop_back();
        if (!node->visible()) continue;
        const engine::Size size = node->contentSize();
        const engine::Rect box = engine::Rect(0, 0, size.width, size.height).transformed(toWorld);
        if (node != root && !box.empty() && box.intersectsRect(screen)) {
            const float x0 = std::max(box.minX(), 0.0f), y0 = std::max(box.minY(), 0.0f);
            const float x1 = std::min(box.maxX(), world.width), y1 = std::min(box.maxY(), world.height);
            if ((x1 - x0) * (y1 - y0) < half) {
                const auto* sprite = dynamic_cast<const engine::Sprite*>(node);
                std::string group = sprite && !sprite->file().empty() ? sprite->file() : typeid(*node).name();
                out.push_back({engine::Rect(x0, y0, x1 - x0, y1 - y0), std::move(group),
                               node->runningActionCount() > 0});
            }
        }
        const auto& children = node->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.emplace_back(*it, toWorld * (*it)->nodeToParent());
    }
    return out;
}

struct Monkey::Aim {
    std::vector<MonkeyTarget> targets;
    std::vector<std::vector<std::size_t>>
        groups;  // indices into targets, groups in order of first appearance
};

namespace {

// The back key, learnt like a group of targets.
constexpr const char* kBackKey = "back key";

}  // namespace

Monkey::Monkey(std::uint64_t seed, const std::vector<std::string>& flow)
    : state_(seed ^ 0x6D6F6E6B65790000ull) {
    for (const std::string& name : flow) order_.emplace(name, static_cast<long>(order_.size()));
}

// splitmix64: fully determined by its seed, the same on every platform.
std::uint64_t Monkey::random() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

long Monkey::below(long n) {
    return n > 0 ? static_cast<long>(random() % static_cast<std::uint64_t>(n)) : 0;
}

// A point of [from, from + extent], kept to two decimals so a script that
// replays it reads the same.
double Monkey::along(float from, float extent) {
    const long lo = static_cast<long>(std::ceil(from * 100.0));
    const long hi = static_cast<long>(std::floor((static_cast<double>(from) + extent) * 100.0));
    if (hi < lo) return std::round((from + extent / 2) * 100.0) / 100;
    return static_cast<double>(lo + below(hi - lo + 1)) / 100;
}

// How much of its weight a group (or the back key) keeps in this scene, from
// 1 down. What is taken just before another scene comes on is led there more
// often than the scene's other groups only when it is a way out; that excess
// counts against it when it leads back, to a scene before this one in the
// game's flow. So the way back to the title is not taken in every visit of
// level select and an activity is played a while before it is left, while
// the ways on (a level's picture, the title's Play) keep their weight.
double Monkey::staying(const std::string& group) {
    const std::string key = sceneClass_ + '\n' + group;
    const auto exit = exits_.find(key);
    if (exit == exits_.end()) return 1;
    const long order = order_[sceneClass_];
    double led = 0, back = 0;  // taps followed by a scene coming on, and by one found earlier
    for (const auto& [to, n] : exit->second) {
        led += static_cast<double>(n);
        if (order_[to] < order) back += static_cast<double>(n);
    }
    const double taken = static_cast<double>(std::max(1L, taken_[key]));
    const double here = led / taken;
    // The rest of the scene's groups, for comparison; until they have been
    // taken a few times, as if they had led nowhere, so the first way out
    // seen counts as one at once.
    constexpr double kPrior = 20;
    const double othersTaken = static_cast<double>(sceneTaken_[sceneClass_]) - taken;
    const double base =
        std::max(0.0, static_cast<double>(sceneExits_[sceneClass_]) - led) / (othersTaken + kPrior);
    const double excess = base < 1 ? std::clamp((here - base) / (1 - base), 0.0, 1.0) : 0.0;
    const double share = 1 - excess * back / led;
    return share * share * share;
}

void Monkey::taken(const std::string& group) {
    ++taken_[sceneClass_ + '\n' + group];
    ++sceneTaken_[sceneClass_];
    recent_.emplace_back(clock_, group);
}

// An aimed point goes back to the group aimed at last now and then (a button
// that needs pressing twice). Otherwise half pick a group by its size (the
// square root of its largest box: a child hits a big picture more often than
// a small button, but not a hundred times as often); the other half favour
// the resting groups hit least so far, so a button that only shows after a
// few steps (the last level's picture) is taken once it stands still. Both
// weigh what leads out as staying() says.
void Monkey::point(const Aim& aim, engine::Size world, int aimedPercent, bool begins, double& x, double& y) {
    if (aim.groups.empty() || below(100) >= aimedPercent) {
        x = along(0, world.width);
        y = along(0, world.height);
        return;
    }
    std::size_t chosen = 0;
    auto last = std::find_if(aim.groups.begin(), aim.groups.end(),
                             [&](const auto& g) { return aim.targets[g.front()].group == last_; });
    if (last != aim.groups.end() && static_cast<double>(below(1000)) < 300 * staying(last_)) {
        // A child taps the same thing again, and again.
        chosen = static_cast<std::size_t>(last - aim.groups.begin());
    } else {
        const bool novelty = below(2) == 0;
        std::vector<std::uint64_t> weights;
        std::uint64_t total = 0;
        for (const auto& group : aim.groups) {
            const std::string& name = aim.targets[group.front()].group;
            double w = 0;
            if (novelty) {
                // What still moves is not taken here (a button ignores taps while it runs an action).
                const bool resting = std::any_of(group.begin(), group.end(),
                                                 [&](std::size_t i) { return !aim.targets[i].moving; });
                const auto it = hits_.find(name);
                w = resting ? 1e6 / (1.0 + static_cast<double>(it == hits_.end() ? 0 : it->second)) : 0;
            } else {
                float area = 0;
                for (std::size_t i : group)
                    area = std::max(area, aim.targets[i].box.size.width * aim.targets[i].box.size.height);
                w = 100.0 * std::sqrt(static_cast<double>(area));
            }
            const auto weight =
                w > 0 ? std::max<std::uint64_t>(1, static_cast<std::uint64_t>(w * staying(name))) : 0;
            weights.push_back(weight);
            total += weight;
        }
        if (total == 0) {
            chosen = static_cast<std::size_t>(below(static_cast<long>(aim.groups.size())));
        } else {
            std::uint64_t pick = random() % total;
            while (pick >= weights[chosen]) pick -= weights[chosen++];
        }
    }
    const auto& group = aim.groups[chosen];
    const MonkeyTarget& target =
        aim.targets[group[static_cast<std::size_t>(below(static_cast<long>(group.size())))]];
    ++hits_[target.group];
    last_ = target.group;
    // Where a touch begins is what the scene reacts to; where a drag ends seldom leads anywhere.
    if (begins) taken(target.group);
    x = along(target.box.minX(), target.box.size.width);
    y = along(target.box.minY(), target.box.size.height);
}

// When a new scene has come on since the last event, what was taken in the
// last second of the old one counts as its way out to the new one (a
// button's way out often waits for its own animation to end).
void Monkey::noteScene(const engine::Node* scene) {
    constexpr long kWindow = 60;  // frames
    while (!recent_.empty() && recent_.front().first < clock_ - kWindow) recent_.pop_front();
    if (scene == scene_ && !sceneClass_.empty()) return;
    const engine::Node* layer = scene && !scene->children().empty() ? scene->children().front() : scene;
    const std::string name = layer ? layer->className() : std::string();
    for (const auto& [when, group] : recent_) {
        ++exits_[sceneClass_ + '\n' + group][name];
        ++sceneExits_[sceneClass_];
    }
    order_.emplace(name, static_cast<long>(order_.size()));
    scene_ = scene;
    sceneClass_ = name;
    recent_.clear();
}

namespace {

// The frames a command runs, for the monkey's own clock.
long framesOf(const Command& c) {
    switch (c.kind) {
        case Kind::Frames:
            return c.count;
        case Kind::Tap:
            return 2;
        case Kind::Drag:
            return c.count + 1;
        case Kind::Back:
        case Kind::Pause:
        case Kind::Resume:
            return 1;
        default:
            return 0;
    }
}

}  // namespace

std::vector<Command> Monkey::next(const engine::Node* scene, engine::Size world) {
    noteScene(scene);
    Aim aim;
    aim.targets = monkeyTargets(scene, world);
    std::vector<std::pair<std::string_view, std::size_t>> index;  // group name -> its place in groups
    for (std::size_t i = 0; i < aim.targets.size(); ++i) {
        const std::string_view name = aim.targets[i].group;
        auto it = std::find_if(index.begin(), index.end(), [&](const auto& e) { return e.first == name; });
        if (it == index.end()) {
            index.emplace_back(name, aim.groups.size());
            aim.groups.emplace_back();
            aim.groups.back().push_back(i);
        } else {
            aim.groups[it->second].push_back(i);
        }
    }

    std::vector<Command> out;
    long roll = below(100);
    // A back key that keeps leading to a scene seen often becomes a tap.
    if (roll >= 65 && roll < 67 && static_cast<double>(below(1000)) >= 1000 * staying(kBackKey)) roll = 0;
    if (roll < 45) {
        Command c = make(Kind::Tap);
        point(aim, world, 75, true, c.x, c.y);
        out.push_back(c);
    } else if (roll < 61) {
        // Most drags carry something from one target to another (a tool onto the face).
        Command c = make(Kind::Drag);
        point(aim, world, 75, true, c.x, c.y);
        point(aim, world, 50, false, c.x2, c.y2);
        c.count = 2 + below(7);
        out.push_back(c);
    } else if (roll < 63) {
        // A touch the system takes away halfway.
        double x = 0, y = 0, x2 = 0, y2 = 0;
        point(aim, world, 75, true, x, y);
        point(aim, world, 0, false, x2, y2);
        out = {touch(Kind::Down, x, y),     frames(1), touch(Kind::Move, x2, y2), frames(1),
               touch(Kind::Cancel, x2, y2), frames(1)};
    } else if (roll < 65) {
        // A second finger lands while the first one drags.
        double x = 0, y = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
        point(aim, world, 75, true, x, y);
        point(aim, world, 75, true, x2, y2);
        point(aim, world, 50, false, x3, y3);
        out = {touch(Kind::Down, x, y),
               frames(1),
               touch(Kind::Down, x2, y2, 1),
               frames(1),
               touch(Kind::Move, x3, y3),
               touch(Kind::Move, x2, y2, 1),
               frames(1),
               touch(Kind::Up, x2, y2, 1),
               frames(1),
               touch(Kind::Up, x3, y3),
               frames(1)};
    } else if (roll < 67) {
        taken(kBackKey);
        out.push_back(make(Kind::Back));
    } else if (roll < 70) {
        out = {make(Kind::Pause), make(Kind::Resume)};
    } else {
        // Mostly a few frames; now and then up to a second and a half, so
        // deferred steps and animations run their course between touches.
        out.push_back(frames(below(7) == 0 ? 16 + below(75) : 1 + below(8)));
    }
    for (const Command& c : out) clock_ += framesOf(c);
    return out;
}

}  // namespace makeover
