#pragma once
// Actions that act at once when they are reached.
#include <functional>

#include "engine/actions/Action.h"

namespace engine {

class Show : public FiniteAction {
public:
    static Show* create();
    void update(float t) override;
    FiniteAction* clone() const override;
protected:
    Show() : FiniteAction(0) {}
};

class Hide : public FiniteAction {
public:
    static Hide* create();
    void update(float t) override;
    FiniteAction* clone() const override;
protected:
    Hide() : FiniteAction(0) {}
};

class CallFunc : public FiniteAction {
public:
    static CallFunc* create(std::function<void()> fn);
    void start(Node* target) override;   // each run (and each cycle of a repeat) calls once
    void update(float t) override;
    FiniteAction* clone() const override;
protected:
    explicit CallFunc(std::function<void()> fn) : FiniteAction(0), fn_(std::move(fn)) {}
    std::function<void()> fn_;
    bool called_ = false;
};

// Removes the target from its parent (with cleanup) when reached.
class RemoveSelf : public FiniteAction {
public:
    static RemoveSelf* create();
    void update(float t) override;
    FiniteAction* clone() const override;
protected:
    RemoveSelf() : FiniteAction(0) {}
};

}  // namespace engine
