/*
 * Registers touch and key listeners against nodes and delivers input to them, starting with the
 * node drawn last. A Began is offered down that order until a listener claims and swallows it; the
 * first claimer is kept in claimer_, its touch in active_, and later phases of that finger go to
 * it alone. Handlers may add or remove listeners, so each dispatch walks a retained snapshot,
 * looks every listener up again before calling it, and leaves removed entries marked until the
 * outermost dispatch ends.
 */
#include "engine/input/Dispatcher.h"

#include <algorithm>
#include <functional>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/input/Listeners.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

// A node ranks where it draws itself: after its negative-z children, before the others.
void collectDrawOrder(Node* node, std::vector<Node*>& out) {
    const std::vector<Node*> children = node->childrenInDrawOrder();
    auto it = children.begin();
    // Children at z -1, 0 and 2 give the order: child -1, the node itself, child 0, child 2.
    for (; it != children.end() && (*it)->localZ() < 0; ++it) collectDrawOrder(*it, out);
    out.push_back(node);
    for (; it != children.end(); ++it) collectDrawOrder(*it, out);
}

// Balances the dispatch depth on every way out, and tidies up at the outermost level.
struct DispatchScope {
    int& depth;
    std::function<void()> done;
    ~DispatchScope() {
        // A handler that dispatches again raises the depth to 2; its return to 1 leaves the
        // tidying to the outer call.
        if (--depth == 0) done();
    }
};

}  // namespace

bool Dispatcher::addTouchListener(TouchListener* listener, Node* node) {
    if (!listener || !node) {
        logText("Dispatcher: a touch listener needs a listener and a node");
        return false;
    }
    // A touch is claimed through the result of onBegan, so a listener without one could never
    // receive the later phases.
    if (!listener->onBegan) {
        logText("Dispatcher: a one-by-one touch listener without a began callback is refused");
        return false;
    }
    for (const TouchEntry& e : touch_) {
        // Marked entries do not count, so a listener removed during a dispatch can be added again
        // before compact runs.
        if (e.removed || e.listener.get() != listener) continue;
        if (e.node == node) return true;
        logText("Dispatcher: this touch listener is already registered for another node");
        return false;
    }
    // The entry retains the listener but holds the node as a plain pointer, so the node's entries
    // must be removed before it is destroyed.
    touch_.push_back({RefPtr<TouchListener>(listener), node, false});
    return true;
}

void Dispatcher::addKeyListener(KeyListener* listener, Node* node) {
    if (!listener || !node) {
        logText("Dispatcher: a key listener needs a listener and a node");
        return;
    }
    // Adding a registered key listener again changes nothing, even with another node: it stays
    // with the first.
    for (const KeyEntry& e : keys_)
        if (!e.removed && e.listener.get() == listener) return;
    keys_.push_back({RefPtr<KeyListener>(listener), node, false});
}

// Removing the claimer leaves the claim in place until its finger ends or is cancelled; nodeOf
// then finds no entry, so no handler is called.
void Dispatcher::removeListener(Ref* listener) {
    if (!listener) return;
    for (TouchEntry& e : touch_)
        if (e.listener.get() == listener) e.removed = true;
    for (KeyEntry& e : keys_)
        if (e.listener.get() == listener) e.removed = true;
    if (dispatching_ == 0) compact();
}

void Dispatcher::removeListenersFor(Node* node) {
    if (!node) return;
    bool any = false;
    for (TouchEntry& e : touch_)
        if (e.node == node && !e.removed) e.removed = any = true;
    for (KeyEntry& e : keys_)
        if (e.node == node && !e.removed) e.removed = any = true;
    if (any && dispatching_ == 0) compact();
}

// Doubles as the test of whether a listener is still registered, since marked entries are passed
// over.
Node* Dispatcher::nodeOf(const Ref* listener) const {
    if (!listener) return nullptr;
    for (const TouchEntry& e : touch_)
        if (!e.removed && e.listener.get() == listener) return e.node;
    for (const KeyEntry& e : keys_)
        if (!e.removed && e.listener.get() == listener) return e.node;
    return nullptr;
}

bool Dispatcher::registered(const Ref* listener) const {
    return nodeOf(listener) != nullptr;
}

void Dispatcher::compact() {
    // Entries are only marked during a dispatch; they go once no dispatch holds them.
    std::erase_if(touch_, [](const TouchEntry& e) { return e.removed; });
    std::erase_if(keys_, [](const KeyEntry& e) { return e.removed; });
}

std::vector<Node*> Dispatcher::drawOrderWithListeners(bool keys) const {
    std::vector<Node*> result;
    Scene* scene = Director::instance().runningScene();
    if (!scene) return result;
    std::unordered_set<const Node*> withListeners;
    if (keys) {
        for (const KeyEntry& e : keys_)
            if (!e.removed) withListeners.insert(e.node);
    } else {
        for (const TouchEntry& e : touch_)
            if (!e.removed) withListeners.insert(e.node);
    }
    if (withListeners.empty()) return result;
    std::vector<Node*> order;
    collectDrawOrder(scene, order);
    // Reversed, so the node drawn on top comes first. Nodes outside the running scene are not in
    // the walk, and their listeners get no input.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (withListeners.count(*it)) result.push_back(*it);
    return result;
}

void Dispatcher::dispatchTouch(TouchPhase phase, int id, Vec2 viewPoint) {
    if (!viewPoint.finite()) return;
    ++dispatching_;
    DispatchScope scope{dispatching_, [this] { compact(); }};

    if (phase == TouchPhase::Began) {
        if (active_) {
            // One touch at a time: another finger reaches no one while a claimed touch is down.
            if (active_->id() != id) return;
            // The same finger again: its end was lost. The old claim is cancelled first.
            RefPtr<Touch> lost = std::move(active_);
            // Both members are emptied before onCancelled runs, so a dispatch made from inside it
            // finds no claim.
            RefPtr<TouchListener> owner = std::move(claimer_);
            active_.reset();
            claimer_.reset();
            Node* node = nodeOf(owner.get());
            if (node && owner->enabled() && node->running() && owner->onCancelled) {
                // Holds the node through the call, in case the handler drops the last other
                // reference to it.
                RefPtr<Node> keep(node);
                const auto cancelled = owner->onCancelled;
                cancelled(lost.get());
            }
        }
        RefPtr<Touch> touch(Touch::create(id, viewPoint));
        // Fixed before the first call: listeners added now do not see this touch.
        std::vector<RefPtr<TouchListener>> candidates;
        // Nodes set the order; listeners on the same node follow in the order they were
        // registered.
        for (Node* node : drawOrderWithListeners(false))
            for (const TouchEntry& e : touch_)
                if (!e.removed && e.node == node) candidates.push_back(e.listener);
        for (const RefPtr<TouchListener>& listener : candidates) {
            Node* node = nodeOf(listener.get());  // null once removed during this dispatch
            if (!node || !listener->enabled() || !node->running() || !listener->onBegan) continue;
            RefPtr<Node> keep(node);
            // A copy: the handler may replace itself while it runs.
            const auto began = listener->onBegan;
            const bool claimed = began(touch.get());
            if (!claimed) continue;
            // If A claims without swallowing and B below it claims too, both have seen the Began,
            // but Moved and Ended go to A alone.
            if (!claimer_) {
                claimer_ = listener;
                active_ = touch;
            }
            // Reached only after a claim, so a swallowing listener that declines lets the touch
            // pass on.
            if (listener->swallow()) break;
        }
        return;
    }

    // Phases of an unclaimed touch, or of another finger, end here.
    if (!active_ || active_->id() != id) return;
    active_->moveTo(viewPoint);
    RefPtr<Touch> touch = active_;
    RefPtr<TouchListener> owner = claimer_;
    // The claim is dropped before the handler runs, so a Began dispatched from inside it starts
    // afresh and is not taken for a lost end.
    if (phase != TouchPhase::Moved) {
        active_.reset();
        claimer_.reset();
    }
    // A disabled claimer hears nothing more of the touch, not even its end.
    Node* node = nodeOf(owner.get());
    if (!node || !owner->enabled() || !node->running()) return;
    RefPtr<Node> keep(node);
    std::function<void(Touch*)> handler;
    switch (phase) {
        case TouchPhase::Moved:
            handler = owner->onMoved;
            break;
        case TouchPhase::Ended:
            handler = owner->onEnded;
            break;
        case TouchPhase::Cancelled:
            handler = owner->onCancelled;
            break;
        case TouchPhase::Began:
            break;
    }
    if (handler) handler(touch.get());
}

void Dispatcher::dispatchKeyRelease(int code) {
    ++dispatching_;
    DispatchScope scope{dispatching_, [this] { compact(); }};
    // Every key listener of the running scene hears every release; nothing swallows.
    std::vector<RefPtr<KeyListener>> candidates;
    for (Node* node : drawOrderWithListeners(true))
        for (const KeyEntry& e : keys_)
            if (!e.removed && e.node == node) candidates.push_back(e.listener);
    for (const RefPtr<KeyListener>& listener : candidates) {
        // Looked up again for each call: a listener removed by an earlier handler of this release
        // is skipped.
        Node* node = nodeOf(listener.get());
        if (!node || !node->running() || !listener->onReleased) continue;
        RefPtr<Node> keep(node);
        const auto released = listener->onReleased;
        released(code);
    }
}

// Drops the claim without calling onCancelled. When called from a handler, the marks make the
// running loop skip the listeners it has not reached yet.
void Dispatcher::clear() {
    for (TouchEntry& e : touch_) e.removed = true;
    for (KeyEntry& e : keys_) e.removed = true;
    active_.reset();
    claimer_.reset();
    if (dispatching_ == 0) compact();
}

}  // namespace engine
