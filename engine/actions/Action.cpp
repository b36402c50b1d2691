#include "engine/actions/Action.h"

#include <algorithm>

namespace engine {

void Action::start(Node* target) {
    target_ = target;
}

// Only forgets the target: stop() may run after the node is gone.
void Action::stop() {
    target_ = nullptr;
}

void FiniteAction::start(Node* target) {
    Action::start(target);
    elapsed_ = 0;
    firstStep_ = true;
}

void FiniteAction::step(Micros dt) {
    firstStep_ = false;
    elapsed_ += std::max<Micros>(dt, 0);
    if (duration_ <= 0 || elapsed_ >= duration_) {
        update(1.0f);
        return;
    }
    update(static_cast<float>(static_cast<double>(elapsed_) / static_cast<double>(duration_)));
}

// Never done before its first step, so a zero-duration action still runs once.
bool FiniteAction::done() const {
    return !firstStep_ && elapsed_ >= duration_;
}

}  // namespace engine
