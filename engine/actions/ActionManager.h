#pragma once
// Runs every action of every node: one step a frame, node by node and, on one
// node, in the order the actions were started; an action started during a
// pass steps first in the next frame. Actions of paused nodes wait.
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "engine/core/Time.h"

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    void add(Action* action, Node* target, bool paused);   // retains the action
    void remove(Action* action);
    void removeAll(Node* target);
    int count(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    // Actions added from now until the next step wait for the frame after it,
    // as a timer scheduled then does: the director calls this once the
    // frame's time has advanced (before its timers).
    void holdNewActions() { holding_ = true; }
    void step(Micros dt);
    void clear();

private:
    struct Entry {
        Action* action;
        Node* target;
        bool paused;
        bool fresh;      // added during the current pass
        bool removed;
    };
    void markRemoved(Entry& e);
    void compact();
    std::vector<Entry> entries_;                     // in the order started
    std::unordered_map<const Node*, int> live_;      // running actions per node
    bool stepping_ = false;
    bool holding_ = false;
};

}  // namespace engine
