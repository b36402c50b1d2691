#pragma once
// Runs every action of every node: one step a frame, node by node and, on one
// node, in the order the actions were started; an action started during a
// pass steps first in the next frame. Actions of paused nodes wait.
#include <cstddef>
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
    std::vector<Entry> entries_;
    bool stepping_ = false;
};

}  // namespace engine
