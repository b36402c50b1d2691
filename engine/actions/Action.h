#pragma once
// The base of every action. An action is started on a target node, stepped
// once a frame by the action manager with the frame's time, and removed in the
// step that finishes it.
#include "engine/core/Ref.h"
#include "engine/core/Time.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    virtual void start(Node* target);
    virtual void step(Micros dt) = 0;
    virtual bool done() const = 0;
    virtual void stop();
    Node* target() const { return target_; }

protected:
    Action() = default;
    Node* target_ = nullptr;   // not owned: the manager drops actions with their node
};

// An action of known duration; update(t) takes t in [0, 1]. A duration of 0
// finishes at the first step with t = 1 (nothing divides by it).
class FiniteAction : public Action {
public:
    Micros duration() const { return duration_; }
    Micros elapsed() const { return elapsed_; }
    void start(Node* target) override;
    void step(Micros dt) override;
    bool done() const override;
    virtual void update(float t) = 0;
    // A fresh copy that has not been started (used by Repeat and Sequence).
    virtual FiniteAction* clone() const = 0;

protected:
    explicit FiniteAction(Micros duration) : duration_(duration) {}
    Micros duration_;
    Micros elapsed_ = 0;
    bool firstStep_ = true;
};

}  // namespace engine
