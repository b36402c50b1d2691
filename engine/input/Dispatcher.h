#pragma once
// Delivers touches and key releases to the listeners of the running scene.
// Touch listeners are asked topmost first: a node ranks where it draws itself
// (after its negative-z children, before the others). The game takes one
// touch at a time: while a claimed touch is down, other fingers reach no one.
// Listeners added or removed during a dispatch are safe; those added do not
// see the touch in flight.
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace engine {

class KeyListener;
class Node;
class Touch;
class TouchListener;
enum class TouchPhase;

class Dispatcher {
public:
    // A one-by-one listener without a began callback is refused: logged, false.
    bool addTouchListener(TouchListener* listener, Node* node);
    void addKeyListener(KeyListener* listener, Node* node);
    void removeListener(Ref* listener);
    void removeListenersFor(Node* node);
    Node* nodeOf(const Ref* listener) const;
    bool registered(const Ref* listener) const;

    void dispatchTouch(TouchPhase phase, int id, Vec2 viewPoint);
    void dispatchKeyRelease(int code);
    void clear();

private:
    struct TouchEntry { RefPtr<TouchListener> listener; Node* node; bool removed; };
    struct KeyEntry { RefPtr<KeyListener> listener; Node* node; bool removed; };
    // Nodes of the running scene with a live listener of that kind, topmost first.
    std::vector<Node*> drawOrderWithListeners(bool keys) const;
    void compact();

    std::vector<TouchEntry> touch_;
    std::vector<KeyEntry> keys_;
    RefPtr<Touch> active_;                 // the touch being tracked, if any
    RefPtr<TouchListener> claimer_;
    int dispatching_ = 0;
};

}  // namespace engine
