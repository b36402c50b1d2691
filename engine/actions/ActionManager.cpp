#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/core/Log.h"
#include "engine/scene/Node.h"

namespace engine {

// Entries are stepped in the order they were added, which is the order of
// start on every node. Removal during a pass only marks the entry; the pass
// compacts when it is over, so the vector never shifts under it.

void ActionManager::add(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        log("ActionManager: an action needs an action and a target");
        return;
    }
    // A running action has a target until it is removed (removal stops it).
    if (action->target()) {
        log("ActionManager: this action is already running");
        return;
    }
    action->retain();
    entries_.push_back(Entry{action, target, paused, stepping_ || holding_, false});
    ++live_[target];
    action->start(target);
}

// The action forgets its target at once: if it is the one stepping (a CallFunc
// that stops its own sequence), the rest of its step acts on nothing.
void ActionManager::markRemoved(Entry& e) {
    if (e.removed) return;
    e.removed = true;
    e.action->stop();
    auto it = live_.find(e.target);
    if (it != live_.end() && --it->second <= 0) live_.erase(it);
}

void ActionManager::remove(Action* action) {
    if (!action) return;
    for (Entry& e : entries_) {
        if (e.action == action) markRemoved(e);
    }
    if (!stepping_) compact();
}

void ActionManager::removeAll(Node* target) {
    if (!live_.count(target)) return;
    for (Entry& e : entries_) {
        if (e.target == target) markRemoved(e);
    }
    if (!stepping_) compact();
}

int ActionManager::count(const Node* target) const {
    auto it = live_.find(target);
    return it == live_.end() ? 0 : it->second;
}

void ActionManager::pauseTarget(Node* target) {
    if (!live_.count(target)) return;
    for (Entry& e : entries_) {
        if (e.target == target) e.paused = true;
    }
}

void ActionManager::resumeTarget(Node* target) {
    if (!live_.count(target)) return;
    for (Entry& e : entries_) {
        if (e.target == target) e.paused = false;
    }
}

void ActionManager::step(Micros dt) {
    if (stepping_) return;
    stepping_ = true;
    const std::size_t n = entries_.size();  // actions added by this pass wait for the next
    for (std::size_t i = 0; i < n; ++i) {
        if (entries_[i].removed || entries_[i].paused || entries_[i].fresh) continue;
        Action* action = entries_[i].action;
        Node* target = entries_[i].target;
        // The step may remove the node from its parent (RemoveSelf, a CallFunc):
        // it stays alive until the step returns.
        target->retain();
        action->step(dt);
        if (!entries_[i].removed && action->done()) markRemoved(entries_[i]);
        target->release();
    }
    stepping_ = false;
    holding_ = false;
    compact();
}

void ActionManager::compact() {
    std::vector<Action*> finished;
    auto keep = entries_.begin();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->removed) {
            finished.push_back(it->action);
            continue;
        }
        // Actions added since the frame's time advanced keep waiting, whatever
        // else is removed before the pass.
        if (!holding_) it->fresh = false;
        if (keep != it) *keep = *it;
        ++keep;
    }
    entries_.erase(keep, entries_.end());
    // Released after the vector is consistent: a destructor may reach back in.
    for (Action* a : finished) a->release();
}

void ActionManager::clear() {
    for (Entry& e : entries_) markRemoved(e);
    live_.clear();
    if (!stepping_) compact();
}

}  // namespace engine
