#pragma once
// Actions over time. Start values are taken when the action starts.
// Several position actions on one node: each writes the absolute position it
// computes from its own start, and the one started later writes last in a
// frame, so it wins (see MoveTo in Interval.cpp).
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace engine {

class MoveTo : public FiniteAction {
public:
    static MoveTo* create(float seconds, Vec2 to);
    void start(Node* target) override;
    void update(float t) override;
    FiniteAction* clone() const override;
protected:
    MoveTo(Micros d, Vec2 to) : FiniteAction(d), to_(to) {}
    Vec2 from_, to_;
};

class MoveBy : public FiniteAction {
public:
    static MoveBy* create(float seconds, Vec2 delta);
    void start(Node* target) override;
    void update(float t) override;
    FiniteAction* clone() const override;
protected:
    MoveBy(Micros d, Vec2 delta) : FiniteAction(d), delta_(delta) {}
    Vec2 from_, delta_;
};

// pos = start + (dx * t, dy * t + height * 4f(1 - f)), f = frac(t * jumps).
class JumpBy : public FiniteAction {
public:
    static JumpBy* create(float seconds, Vec2 delta, float height, int jumps);
    void start(Node* target) override;
    void update(float t) override;
    FiniteAction* clone() const override;
protected:
    JumpBy(Micros d, Vec2 delta, float h, int n) : FiniteAction(d), delta_(delta), height_(h), jumps_(n) {}
    Vec2 from_, delta_;
    float height_;
    int jumps_;
};

class JumpTo : public JumpBy {
public:
    static JumpTo* create(float seconds, Vec2 to, float height, int jumps);
    void start(Node* target) override;
    FiniteAction* clone() const override;
protected:
    JumpTo(Micros d, Vec2 to, float h, int n) : JumpBy(d, Vec2(), h, n), to_(to) {}
    Vec2 to_;
};

class ScaleTo : public FiniteAction {
public:
    static ScaleTo* create(float seconds, float s);
    static ScaleTo* create(float seconds, float sx, float sy);
    void start(Node* target) override;
    void update(float t) override;
    FiniteAction* clone() const override;
protected:
    ScaleTo(Micros d, float sx, float sy) : FiniteAction(d), toX_(sx), toY_(sy) {}
    float fromX_ = 1, fromY_ = 1, toX_, toY_;
};

class ScaleBy : public FiniteAction {
public:
    static ScaleBy* create(float seconds, float s);
    static ScaleBy* create(float seconds, float sx, float sy);
    void start(Node* target) override;
    void update(float t) override;
    FiniteAction* clone() const override;
protected:
    ScaleBy(Micros d, float sx, float sy) : FiniteAction(d), byX_(sx), byY_(sy) {}
    float fromX_ = 1, fromY_ = 1, byX_, byY_;
};

// Turns the shorter way: s = fmod(current, 360), delta = to - s brought into
// [-180, 180]; rotation = s + delta * t.
class RotateTo : public FiniteAction {
public:
    static RotateTo* create(float seconds, float degrees);
    void start(Node* target) override;
    void update(float t) override;
    FiniteAction* clone() const override;
protected:
    RotateTo(Micros d, float to) : FiniteAction(d), to_(to) {}
    float from_ = 0, delta_ = 0, to_;
};

class RotateBy : public FiniteAction {
public:
    static RotateBy* create(float seconds, float degrees);
    void start(Node* target) override;
    void update(float t) override;
    FiniteAction* clone() const override;
protected:
    RotateBy(Micros d, float by) : FiniteAction(d), by_(by) {}
    float from_ = 0, by_;
};

class FadeTo : public FiniteAction {
public:
    static FadeTo* create(float seconds, std::uint8_t opacity);
    void start(Node* target) override;
    void update(float t) override;
    FiniteAction* clone() const override;
protected:
    FadeTo(Micros d, std::uint8_t to) : FiniteAction(d), to_(to) {}
    std::uint8_t from_ = 255, to_;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float seconds);
    FiniteAction* clone() const override;
protected:
    using FadeTo::FadeTo;
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float seconds);
    FiniteAction* clone() const override;
protected:
    using FadeTo::FadeTo;
};

class TintTo : public FiniteAction {
public:
    static TintTo* create(float seconds, std::uint8_t r, std::uint8_t g, std::uint8_t b);
    void start(Node* target) override;
    void update(float t) override;
    FiniteAction* clone() const override;
protected:
    TintTo(Micros d, Color3B to) : FiniteAction(d), to_(to) {}
    Color3B from_, to_;
};

class DelayTime : public FiniteAction {
public:
    static DelayTime* create(float seconds);
    void update(float) override {}
    FiniteAction* clone() const override;
protected:
    using FiniteAction::FiniteAction;
};

// Children in order; instant children run when reached; leftover time of a
// finished child carries into the next. Duration = the sum.
class Sequence : public FiniteAction {
public:
    static Sequence* create(std::initializer_list<FiniteAction*> actions);
    static Sequence* create(const std::vector<FiniteAction*>& actions);
    void start(Node* target) override;
    void step(Micros dt) override;
    bool done() const override;
    void stop() override;
    void update(float t) override;
    FiniteAction* clone() const override;
protected:
    Sequence();
    ~Sequence() override;
    std::vector<FiniteAction*> actions_;   // retained
    std::size_t index_ = 0;
};

// Children together; duration = the longest.
class Spawn : public FiniteAction {
public:
    static Spawn* create(std::initializer_list<FiniteAction*> actions);
    void start(Node* target) override;
    void step(Micros dt) override;
    bool done() const override;
    void stop() override;
    void update(float t) override;
    FiniteAction* clone() const override;
protected:
    Spawn();
    ~Spawn() override;
    std::vector<FiniteAction*> actions_;   // retained
};

class Repeat : public FiniteAction {
public:
    static Repeat* create(FiniteAction* action, int times);
    void start(Node* target) override;
    void step(Micros dt) override;
    bool done() const override;
    void stop() override;
    void update(float t) override;
    FiniteAction* clone() const override;
protected:
    Repeat(FiniteAction* inner, int times);
    ~Repeat() override;
    FiniteAction* inner_;   // retained; restarted for every cycle
    int times_;
    int count_ = 0;
};

class RepeatForever : public Action {
public:
    static RepeatForever* create(FiniteAction* action);
    void start(Node* target) override;
    void step(Micros dt) override;
    bool done() const override { return false; }
    void stop() override;
protected:
    explicit RepeatForever(FiniteAction* inner);
    ~RepeatForever() override;
    FiniteAction* inner_;   // retained; restarted for every cycle
};

// Frame animation from whole picture files, one delay per frame; ends on the
// last frame. The target must be a Sprite (others are left alone).
class Animate : public FiniteAction {
public:
    static Animate* create(const std::vector<std::string>& frameFiles, float delayPerFrame);
    void start(Node* target) override;
    void update(float t) override;
    FiniteAction* clone() const override;
protected:
    Animate(Micros d, std::vector<std::string> files) : FiniteAction(d), files_(std::move(files)) {}
    std::vector<std::string> files_;
    int shown_ = -1;
};

}  // namespace engine
