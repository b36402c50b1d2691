#pragma once
// Listeners registered with the dispatcher at scene-graph priority for a node.
// A one-by-one touch listener: began returns the claim; moved, ended and
// cancelled go to the claimer. A keyboard listener hears every key release.
#include <functional>

#include "engine/core/Ref.h"

namespace engine {

class Touch;

class TouchListener : public Ref {
public:
    static TouchListener* create();

    std::function<bool(Touch*)> onBegan;
    std::function<void(Touch*)> onMoved;
    std::function<void(Touch*)> onEnded;
    std::function<void(Touch*)> onCancelled;

    void setSwallow(bool s) { swallow_ = s; }
    bool swallow() const { return swallow_; }
    // A disabled listener receives nothing, not even the rest of a touch it claimed.
    void setEnabled(bool e);
    bool enabled() const { return enabled_; }

    using EnabledObserver = std::function<void(TouchListener*, bool enabled)>;
    static void setEnabledObserver(EnabledObserver observer);  // the runner's "listener" events

private:
    TouchListener() = default;
    bool swallow_ = false;
    bool enabled_ = true;
};

class KeyListener : public Ref {
public:
    static KeyListener* create();
    std::function<void(int keyCode)> onPressed;
    std::function<void(int keyCode)> onReleased;

private:
    KeyListener() = default;
};

constexpr int kKeyBack = 6;

}  // namespace engine
