#pragma once
// The stress run's random input, one event at a time so a run of any length
// holds no more than its current event: taps, drags (some cancelled, some
// with a second finger), back keys, pause and resume pairs and waits. Three
// quarters of the touches are aimed at what the running scene shows, found in
// its node tree, and the run learns as it goes which groups of targets bring
// new ones on screen and which lead out of a scene, and where to; it takes
// the ways to the scenes it entered least, so it gets into every scene and
// through its tools and lists. The generator is its own, so the
// game's random source stays as the game uses it: the same seed over the same
// game gives the same run.
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "hosts/runner/Script.h"

namespace engine {
class Node;
}

namespace makeover {

// What a touch can be aimed at: the on-screen part of a node's box in world
// space, grouped by picture (or by class for nodes without one) so that 243
// strands of hair weigh as much as one button.
struct MonkeyTarget {
    engine::Rect box;
    std::string group;
    bool moving = false;  // the node runs an action
};

// Visible nodes under `root` with a box that is on the world's screen and
// smaller than half of it (a background is hit by plain random taps anyway),
// in tree order.
std::vector<MonkeyTarget> monkeyTargets(const engine::Node* root, engine::Size world);

class Monkey {
public:
    explicit Monkey(std::uint64_t seed);

    // The commands of the next event (a pause comes with its resume, a drag
    // with its moves), aimed at `scene` as it stands now; null aims nowhere.
    std::vector<Command> next(const engine::Node* scene, engine::Size world);

private:
    struct Aim;  // the targets of one event, by group

    std::uint64_t random();
    long below(long n);
    double along(float from, float extent);
    // A point on a target (aimedPercent of the time, when there is one) or
    // anywhere; `begins` when a touch begins there.
    void point(const Aim& aim, engine::Size world, int aimedPercent, bool begins, double& x, double& y);
    void noteScene(const engine::Node* scene);
    double pull(const std::string& group);
    double leading(const std::string& group) const;
    const std::string* leadsTo(const std::string& group) const;
    double balance(const std::string& group) const;
    long entriesAfter(const std::string& group) const;
    void taken(const std::string& group, long moving);

    std::uint64_t state_;
    std::map<std::string, long> hits_;  // aimed points by group, over the whole run
    std::string last_;                  // the group aimed at last
    // What the run learns of the game: per scene class and group (or the
    // back key) how often it was taken, which scenes it led to, and how
    // often new groups came on screen after it.
    const engine::Node* scene_ = nullptr;
    std::string sceneClass_;
    static constexpr long kSettle = 80;  // events of a visit before its ways out are taken freely
    long visitEvents_ = 0;               // events since this scene came on
    double floor_ = 0;                   // the least leading() of what the scene shows now
    std::map<std::string, long> taken_;  // scene class and group -> times
    long clock_ = 0;                     // frames of the events made so far
    struct Taken {
        long clock;
        std::string group;
        bool responsive;  // something of the group began to move after it was taken
    };
    std::deque<Taken> recent_;  // taken lately in this scene
    std::set<std::string> seen_;                       // scene class and group shown so far
    std::map<std::string, long> reveals_;              // ... -> times new groups came on after it was taken
    std::string lastTaken_;                            // taken in the last event
    long lastMoving_ = 0;                              // its targets that moved when it was taken
    // Where the ways out led: scene class and group -> scene class -> times
    // (their sum is how often it led out); and how often each scene came on. Of the ways out a scene shows, those
    // to scenes entered least are taken most, so the run spreads over them.
    std::map<std::string, std::map<std::string, long>> leadsTo_;
    std::map<std::string, long> entered_;
    long leastShown_ = 0;  // entries of the least entered scene the shown ways out lead to
};

}  // namespace makeover
