#pragma once
// The stress run's random input, one event at a time so a run of any length
// holds no more than its current event: taps, drags (some cancelled, some
// with a second finger), back keys, pause and resume pairs and waits. A share
// of the taps and drags is aimed at what the running scene shows, found in its
// node tree, so every screen's buttons, tools and lists get touched. The
// generator is its own, so the game's random source stays as the game uses
// it: the same seed over the same game gives the same run.
#include <cstdint>
#include <deque>
#include <map>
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
    // `flow`: the game's scene classes in the order play leads through them
    // (splash, title, level select, the activities); a way to an earlier one
    // is a way back. Scenes not in it go after it as they are found.
    explicit Monkey(std::uint64_t seed, const std::vector<std::string>& flow = {});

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
    double staying(const std::string& group);
    void taken(const std::string& group);

    std::uint64_t state_;
    std::map<std::string, long> hits_;  // aimed points by group, over the whole run
    std::string last_;                  // the group aimed at last
    // What the run learns of the game: per scene class and group (or the
    // back key) how often it was taken and which scenes came on soon after.
    const engine::Node* scene_ = nullptr;
    std::string sceneClass_;
    std::map<std::string, long> order_;                         // scene class -> its place in the flow
    std::map<std::string, long> taken_;                         // scene class and group -> times
    std::map<std::string, std::map<std::string, long>> exits_;  // ... -> scene that came on soon after
    std::map<std::string, long> sceneTaken_, sceneExits_;       // the same summed by scene class
    long clock_ = 0;                                            // frames of the events made so far
    std::deque<std::pair<long, std::string>> recent_;           // (clock, group) taken lately in this scene
};

}  // namespace makeover
