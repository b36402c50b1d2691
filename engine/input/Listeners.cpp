/*
 * Creates autoreleased listeners and reports changes of a touch listener's enabled flag to one
 * observer shared by all touch listeners.
 */
#include "engine/input/Listeners.h"

namespace engine {

namespace {
TouchListener::EnabledObserver& enabledObserver() {
    static TouchListener::EnabledObserver observer;
    return observer;
}
}  // namespace

TouchListener* TouchListener::create() {
    auto* listener = new TouchListener();
    listener->autorelease();
    return listener;
}

void TouchListener::setEnabled(bool e) {
    // Setting the current state again stops here, so enabling a new listener, which starts
    // enabled, reports nothing.
    if (e == enabled_) return;
    enabled_ = e;
    // Copied: the observer may replace itself.
    if (EnabledObserver observer = enabledObserver()) observer(this, e);
}

void TouchListener::setEnabledObserver(EnabledObserver observer) {
    enabledObserver() = std::move(observer);
}

KeyListener* KeyListener::create() {
    auto* listener = new KeyListener();
    listener->autorelease();
    return listener;
}

}  // namespace engine
