/*
 * Bends the progress of an inner action. The wrapper copies the inner duration and keeps time
 * itself: the inherited step computes t, and update passes ease(t) on. The inner action is
 * started, updated and stopped, but never stepped.
 */
#include "engine/actions/Ease.h"

#include <cmath>

#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;

template <class T>
T* wrap(T* ease, const char* name) {
    if (!ease)
        log("%s: no action to ease", name);
    else
        ease->autorelease();
    return ease;
}

}  // namespace

EaseAction::EaseAction(FiniteAction* inner) : FiniteAction(inner->duration()), inner_(inner) {
    inner_->retain();
}

EaseAction::~EaseAction() {
    inner_->release();
}

void EaseAction::start(Node* target) {
    FiniteAction::start(target);
    inner_->start(target);
}

// The inner action holds its own target pointer, so both must forget the node.
void EaseAction::stop() {
    inner_->stop();
    FiniteAction::stop();
}

void EaseAction::update(float t) {
    inner_->update(ease(t));
}

EaseIn* EaseIn::create(FiniteAction* inner, float rate) {
    return wrap(inner ? new EaseIn(inner, rate) : nullptr, "EaseIn");
}

float EaseIn::ease(float t) const {
    // An outer back ease can pass a negative t, for which pow with a fractional rate gives NaN.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    return std::pow(t, rate_);
}

FiniteAction* EaseIn::clone() const {
    return create(inner_->clone(), rate_);
}

EaseBackOut* EaseBackOut::create(FiniteAction* inner) {
    return wrap(inner ? new EaseBackOut(inner) : nullptr, "EaseBackOut");
}

float EaseBackOut::ease(float t) const {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    const float u = t - 1;
    // Overshoots, then settles: t = 0.5 gives u = -0.5 and about 1.088.
    return u * u * ((kBack + 1) * u + kBack) + 1;
}

FiniteAction* EaseBackOut::clone() const {
    return create(inner_->clone());
}

EaseBackInOut* EaseBackInOut::create(FiniteAction* inner) {
    return wrap(inner ? new EaseBackInOut(inner) : nullptr, "EaseBackInOut");
}

float EaseBackInOut::ease(float t) const {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    float u = t * 2;
    // Dips below 0 first: t = 0.25 gives u = 0.5 and about -0.1; t = 0.75 mirrors it at about 1.1.
    if (u < 1) return u * u * ((kBackInOut + 1) * u - kBackInOut) / 2;
    u -= 2;
    return u * u * ((kBackInOut + 1) * u + kBackInOut) / 2 + 1;
}

FiniteAction* EaseBackInOut::clone() const {
    return create(inner_->clone());
}

}  // namespace engine
