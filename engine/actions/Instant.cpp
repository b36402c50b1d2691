#include "engine/actions/Instant.h"

#include "engine/scene/Node.h"

namespace engine {

Show* Show::create() {
    return autoreleased(new Show());
}
void Show::update(float) {
    if (target_) target_->setVisible(true);
}
FiniteAction* Show::clone() const {
    return create();
}

Hide* Hide::create() {
    return autoreleased(new Hide());
}
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}
FiniteAction* Hide::clone() const {
    return create();
}

CallFunc* CallFunc::create(std::function<void()> fn) {
    return autoreleased(new CallFunc(std::move(fn)));
}

void CallFunc::start(Node* target) {
    FiniteAction::start(target);
    called_ = false;
}

// The function may stop this action, stop others or remove nodes: the manager
// keeps everything it steps alive until the pass is over. A copy is called, so
// the function object survives whatever the call does to this action.
void CallFunc::update(float) {
    if (called_ || !fn_ || !target_) return;  // a stopped action calls nothing
    called_ = true;
    auto fn = fn_;
    fn();
}

FiniteAction* CallFunc::clone() const {
    return create(fn_);
}

RemoveSelf* RemoveSelf::create() {
    return autoreleased(new RemoveSelf());
}

// The manager holds the node for the rest of the step, so the node may be
// released by its parent here without pulling the action's target away.
void RemoveSelf::update(float) {
    if (target_ && target_->parent()) target_->removeFromParent(true);
}

FiniteAction* RemoveSelf::clone() const {
    return create();
}

}  // namespace engine
