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

Monkey::Monkey(std::uint64_t seed) : state_(seed ^ 0x6D6F6E6B65790000ull) {}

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

// How much more (above 1) or less (below 1) a group, or the back key, is
// taken here, from what it was seen to do: one that brought new groups on
// screen is taken more often; one that was often followed by another scene
// coming on (the share of its taps in the last second before a change) is a
// way out, and is hardly taken in the first kSettle events of a visit.
double Monkey::pull(const std::string& group) {
    const std::string key = sceneClass_ + '\n' + group;
    const double taken = static_cast<double>(std::max(1L, taken_[key]));
    // A group that brought new ones on screen (level select's arrow, a
    // panel's next page) is taken up to five times as often, so what lies a
    // few steps in is reached.
    const auto shown = reveals_.find(key);
    const double reveal =
        shown == reveals_.end() ? 1 : 1 + 4 * std::min(1.0, 4 * static_cast<double>(shown->second) / taken);
    if (visitEvents_ >= kSettle) return reveal * balance(group);
    // Early in a visit, a way out is hardly taken: a scene is played a while
    // before it is left, and level select's arrows are tried before Home.
    // Measured against the group of the scene least followed by a change, as
    // in a short visit every tap is soon followed by one.
    const double excess = floor_ < 1 ? std::clamp((leading(group) - floor_) / (1 - floor_), 0.0, 1.0) : 0.0;
    const double stay = 1 - excess;
    return reveal * balance(group) * stay * stay * stay * stay;
}

// The scene a way out mostly led to; null for what is no way out (yet).
const std::string* Monkey::leadsTo(const std::string& group) const {
    if (leading(group) < 0.3) return nullptr;
    const auto led = leadsTo_.find(sceneClass_ + '\n' + group);
    if (led == leadsTo_.end()) return nullptr;
    const std::string* best = nullptr;
    long most = 0;
    for (const auto& [scene, times] : led->second)
        if (times > most) most = times, best = &scene;
    return best;
}

// A way out to a scene entered often is taken less, against the least entered
// scene that the ways out shown now lead to: level select's picture of a level
// played many times yields to the one of a level hardly played.
double Monkey::balance(const std::string& group) const {
    const long times = entriesAfter(group);
    if (times < 0) return 1;
    return std::max(0.02, (1.0 + static_cast<double>(leastShown_)) / (1.0 + static_cast<double>(times)));
}

// How often the scene a way out leads to came on; -1 for what is no way out.
long Monkey::entriesAfter(const std::string& group) const {
    const std::string* scene = leadsTo(group);
    if (!scene) return -1;
    const auto it = entered_.find(*scene);
    return it == entered_.end() ? 0 : it->second;
}

// The share of the times a group was taken here that another scene came on
// soon after; 0 until it has been taken a few times.
double Monkey::leading(const std::string& group) const {
    const std::string key = sceneClass_ + '\n' + group;
    const auto taken = taken_.find(key);
    const auto led = leadsTo_.find(key);
    if (taken == taken_.end() || taken->second < 5 || led == leadsTo_.end()) return 0;
    long exits = 0;
    for (const auto& [scene, times] : led->second) exits += times;
    return std::min(1.0, static_cast<double>(exits) / static_cast<double>(taken->second));
}

// `moving` is how many of the group's targets ran an action when it was
// taken; -1 for the back key, which always does something.
void Monkey::taken(const std::string& group, long moving) {
    ++taken_[sceneClass_ + '\n' + group];
    lastTaken_ = group;
    lastMoving_ = moving;
    recent_.push_back({clock_, group, moving < 0});
}

// An aimed point goes back to the group aimed at last now and then (a button
// that needs pressing twice). Otherwise half pick a group by its size (the
// square root of its largest box: a child hits a big picture more often than
// a small button, but not a hundred times as often); the other half favour
// the resting groups hit least so far, so a button that only shows after a
// few steps (the last level's picture) is taken once it stands still. Both
// weigh what leads out as pull() says.
void Monkey::point(const Aim& aim, engine::Size world, int aimedPercent, bool begins, double& x, double& y) {
    if (aim.groups.empty() || below(100) >= aimedPercent) {
        x = along(0, world.width);
        y = along(0, world.height);
        return;
    }
    std::size_t chosen = 0;
    auto last = std::find_if(aim.groups.begin(), aim.groups.end(),
                             [&](const auto& g) { return aim.targets[g.front()].group == last_; });
    if (last != aim.groups.end() && static_cast<double>(below(1000)) < 300 * std::min(1.0, pull(last_))) {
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
                w > 0 ? std::max<std::uint64_t>(1, static_cast<std::uint64_t>(w * pull(name))) : 0;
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
    if (begins)
        taken(target.group, std::count_if(group.begin(), group.end(), [&](std::size_t i) { return aim.targets[i].moving; }));
    x = along(target.box.minX(), target.box.size.width);
    y = along(target.box.minY(), target.box.size.height);
}

// When a new scene has come on since the last event, what was taken in the
// last second of the old one counts as its way out to the new one (a
// button's way out often waits for its own animation to end).
void Monkey::noteScene(const engine::Node* scene) {
    constexpr long kWindow = 60;  // frames
    while (!recent_.empty() && recent_.front().clock < clock_ - kWindow) recent_.pop_front();
    if (scene == scene_ && !sceneClass_.empty()) return;
    const engine::Node* layer = scene && !scene->children().empty() ? scene->children().front() : scene;
    const std::string name = layer ? layer->className() : std::string();
    // The way out is what was taken last that the scene answered: after it,
    // a scene on its way out mostly ignores touches (and while it waits for
    // its button's animation, it is tapped at all over). Failing that, what
    // was taken last.
    const Taken* way = nullptr;
    for (const Taken& t : recent_)
        if (t.responsive) way = &t;
    if (!way && !recent_.empty()) way = &recent_.back();
    if (way) {
        ++leadsTo_[sceneClass_ + '\n' + way->group][name];
    }
    ++entered_[name];
    visitEvents_ = 0;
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
    Aim aim;
    aim.targets = monkeyTargets(scene, world);
    // Whether the scene answered what the last event took: more of it moves now.
    if (scene == scene_ && !lastTaken_.empty() && !recent_.empty() && recent_.back().group == lastTaken_ &&
        std::count_if(aim.targets.begin(), aim.targets.end(), [&](const MonkeyTarget& t) {
            return t.moving && t.group == lastTaken_;
        }) > lastMoving_)
        recent_.back().responsive = true;
    noteScene(scene);
    std::vector<std::pair<std::string_view, std::size_t>> index;  // group name -> its place in groups
    bool revealed = false;                                        // a group this scene never showed before
    for (std::size_t i = 0; i < aim.targets.size(); ++i) {
        const std::string_view name = aim.targets[i].group;
        auto it = std::find_if(index.begin(), index.end(), [&](const auto& e) { return e.first == name; });
        if (it == index.end()) {
            index.emplace_back(name, aim.groups.size());
            aim.groups.emplace_back();
            aim.groups.back().push_back(i);
            revealed = seen_.insert(sceneClass_ + '\n' + aim.targets[i].group).second || revealed;
        } else {
            aim.groups[it->second].push_back(i);
        }
    }
    // What the last event took here brought something new on screen.
    if (revealed && !lastTaken_.empty()) ++reveals_[sceneClass_ + '\n' + lastTaken_];
    lastTaken_.clear();
    floor_ = leading(kBackKey);
    for (const auto& group : aim.groups) floor_ = std::min(floor_, leading(aim.targets[group.front()].group));
    leastShown_ = -1;
    auto shownLeads = [&](const std::string& group) {
        const long times = entriesAfter(group);
        if (times >= 0 && (leastShown_ < 0 || times < leastShown_)) leastShown_ = times;
    };
    shownLeads(kBackKey);
    for (const auto& group : aim.groups) shownLeads(aim.targets[group.front()].group);
    leastShown_ = std::max(0L, leastShown_);

    // Each kind of event and its share in percent.
    enum Kind_ { Tap, Drag, Cancelled, SecondFinger, BackKey, PauseResume, Wait };
    constexpr int kShare[] = {52, 16, 2, 2, 2, 2, 24};
    int kind = 0;
    for (long roll = below(100); roll >= kShare[kind];) roll -= kShare[kind++];
    // The back key as pull() says: hardly at all early in a visit.
    const double back = std::min(4.0, pull(kBackKey));
    if (kind == BackKey && static_cast<double>(below(1000)) >= 1000 * back) kind = Tap;
    if (kind != BackKey && back > 1 && static_cast<double>(below(1000)) < kShare[BackKey] * 10 * (back - 1))
        kind = BackKey;

    std::vector<Command> out;
    switch (kind) {
        case Tap: {
            Command c = make(Kind::Tap);
            point(aim, world, 75, true, c.x, c.y);
            out.push_back(c);
            break;
        }
        case Drag: {
            // Most drags carry something from one target to another (a tool onto the face).
            Command c = make(Kind::Drag);
            point(aim, world, 75, true, c.x, c.y);
            point(aim, world, 50, false, c.x2, c.y2);
            c.count = 2 + below(5);
            out.push_back(c);
            break;
        }
        case Cancelled: {
            // A touch the system takes away halfway.
            double x = 0, y = 0, x2 = 0, y2 = 0;
            point(aim, world, 75, true, x, y);
            point(aim, world, 0, false, x2, y2);
            out = {touch(Kind::Down, x, y),     frames(1), touch(Kind::Move, x2, y2), frames(1),
                   touch(Kind::Cancel, x2, y2), frames(1)};
            break;
        }
        case SecondFinger: {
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
            break;
        }
        case BackKey:
            taken(kBackKey, -1);
            out.push_back(make(Kind::Back));
            break;
        case PauseResume:
            out = {make(Kind::Pause), make(Kind::Resume)};
            break;
        default:
            // Mostly a few frames; now and then up to a second, so deferred
            // steps and animations run their course between touches.
            out.push_back(frames(below(8) == 0 ? 16 + below(45) : 1 + below(4)));
            break;
    }
    for (const Command& c : out) clock_ += framesOf(c);
    ++visitEvents_;
    return out;
}

}  // namespace makeover
