#pragma once
// Timers keyed by (node, name) and per-frame updates. A timer of delay d fires
// on the first frame at which the time counted since it was scheduled is at
// least d; timers that fall due in one frame fire in the order they fall due,
// ties in the order they were scheduled. Paused targets (nodes not in the
// running scene) do not count time. Scheduling a one-shot that is already
// pending for the same node leaves the pending one as it was.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Time.h"

namespace engine {

class Node;

class Scheduler {
public:
    void scheduleOnce(Node* target, const std::string& key, std::function<void()> fn, Micros delay, bool paused);
    void scheduleRepeat(Node* target, const std::string& key, std::function<void()> fn, Micros interval, bool paused);
    void unschedule(Node* target, const std::string& key);
    void unscheduleAll(Node* target);
    bool isScheduled(const Node* target, const std::string& key) const;
    std::vector<std::string> pending(const Node* target) const;

    void scheduleUpdate(Node* target, bool paused);
    void unscheduleUpdate(Node* target);

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    void runTimers(Micros dt);     // advances unpaused timers by dt and fires the due ones
    void runUpdates(Micros dt);    // calls update(dt seconds) on unpaused targets
    void clear();

private:
    struct Timer {
        Node* target;
        std::string key;
        std::function<void()> fn;
        Micros interval;
        Micros counted;
        bool repeat;
        bool paused;
        bool cancelled;
        std::uint64_t order;
    };
    struct Update {
        Node* target;
        bool paused;
        bool cancelled;
    };
    void compactTimers();
    void compactUpdates();
    std::vector<Timer> timers_;
    std::vector<Update> updates_;
    std::unordered_map<const Node*, int> liveTimers_;   // pending timers per node
    std::uint64_t nextOrder_ = 0;
    bool inTimers_ = false;
    bool inUpdates_ = false;
};

}  // namespace engine
