#pragma once
// Easing wrappers: they pass f(t) to the inner action, with f(0) = 0 and
// f(1) = 1 exactly.
#include "engine/actions/Action.h"

namespace engine {

class EaseAction : public FiniteAction {
public:
    void start(Node* target) override;
    void stop() override;
    void update(float t) override;
    virtual float ease(float t) const = 0;
protected:
    explicit EaseAction(FiniteAction* inner);
    ~EaseAction() override;
    FiniteAction* inner_;
};

// f(t) = t^rate.
class EaseIn : public EaseAction {
public:
    static EaseIn* create(FiniteAction* inner, float rate);
    float ease(float t) const override;
    FiniteAction* clone() const override;
protected:
    EaseIn(FiniteAction* inner, float rate) : EaseAction(inner), rate_(rate) {}
    float rate_;
};

// s = 1.70158: f(t) = (t-1)^2((s+1)(t-1) + s) + 1.
class EaseBackOut : public EaseAction {
public:
    static EaseBackOut* create(FiniteAction* inner);
    float ease(float t) const override;
    FiniteAction* clone() const override;
protected:
    using EaseAction::EaseAction;
};

// s = 1.70158 * 1.525, u = 2t: u < 1: u^2((s+1)u - s)/2; else u -= 2: u^2((s+1)u + s)/2 + 1.
class EaseBackInOut : public EaseAction {
public:
    static EaseBackInOut* create(FiniteAction* inner);
    float ease(float t) const override;
    FiniteAction* clone() const override;
protected:
    using EaseAction::EaseAction;
};

}  // namespace engine
