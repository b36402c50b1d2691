#include "engine/actions/Interval.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace engine {

namespace {

// The end value is written as given at t = 1; an ease may pass beyond 1 (back
// eases overshoot), and then the curve goes on past the end.
float lerp(float from, float to, float t) {
    return t == 1 ? to : from + (to - from) * t;
}

std::uint8_t lerpByte(std::uint8_t from, std::uint8_t to, float t) {
    if (t == 1) return to;
    const float start = static_cast<float>(from);
    const float v = std::round(start + (static_cast<float>(to) - start) * t);
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return static_cast<std::uint8_t>(v);
}

// The time inside a container that t names (t may leave [0, 1] under a back ease).
Micros timeAt(float t, Micros duration) {
    if (t >= 1) return duration;
    return static_cast<Micros>(std::llround(static_cast<double>(t) * static_cast<double>(duration)));
}

float fractionOf(Micros time, Micros duration) {
    if (duration <= 0) return 1;
    return static_cast<float>(static_cast<double>(time) / static_cast<double>(duration));
}

}  // namespace

// ---- Position -------------------------------------------------------------
//
// Position actions that run together on one node follow the absolute rule:
// each writes the position it computes from its own start value (taken when it
// started), never an increment. The manager steps one node's actions in the
// order they were started, so the action started last writes last in a frame
// and wins. So a move landing while an older slide is still running leaves the
// node where the newer move puts it, and a jump by +d then a jump by -d returns
// exactly to where the first began.

MoveTo* MoveTo::create(float seconds, Vec2 to) {
    return autoreleased(new MoveTo(toMicros(seconds), to));
}

void MoveTo::start(Node* target) {
    FiniteAction::start(target);
    if (target) from_ = target->position();
}

void MoveTo::update(float t) {
    if (!target_) return;
    target_->setPosition(t == 1 ? to_ : Vec2(lerp(from_.x, to_.x, t), lerp(from_.y, to_.y, t)));
}

FiniteAction* MoveTo::clone() const {
    return autoreleased(new MoveTo(duration_, to_));
}

MoveBy* MoveBy::create(float seconds, Vec2 delta) {
    return autoreleased(new MoveBy(toMicros(seconds), delta));
}

void MoveBy::start(Node* target) {
    FiniteAction::start(target);
    if (target) from_ = target->position();
}

void MoveBy::update(float t) {
    if (!target_) return;
    if (t == 1) {
        target_->setPosition(from_ + delta_);
        return;
    }
    target_->setPosition(from_ + delta_ * t);
}

FiniteAction* MoveBy::clone() const {
    return autoreleased(new MoveBy(duration_, delta_));
}

JumpBy* JumpBy::create(float seconds, Vec2 delta, float height, int jumps) {
    return autoreleased(new JumpBy(toMicros(seconds), delta, height, jumps));
}

void JumpBy::start(Node* target) {
    FiniteAction::start(target);
    if (target) from_ = target->position();
}

void JumpBy::update(float t) {
    if (!target_) return;
    if (t == 1) {  // the arc is back at 0: land exactly on start + delta
        target_->setPosition(from_ + delta_);
        return;
    }
    const float phase = t * static_cast<float>(jumps_);
    const float f = phase - std::floor(phase);
    const float arc = height_ * 4 * f * (1 - f);
    target_->setPosition(from_.x + delta_.x * t, from_.y + delta_.y * t + arc);
}

FiniteAction* JumpBy::clone() const {
    return autoreleased(new JumpBy(duration_, delta_, height_, jumps_));
}

JumpTo* JumpTo::create(float seconds, Vec2 to, float height, int jumps) {
    return autoreleased(new JumpTo(toMicros(seconds), to, height, jumps));
}

void JumpTo::start(Node* target) {
    JumpBy::start(target);
    delta_ = to_ - from_;
}

FiniteAction* JumpTo::clone() const {
    return autoreleased(new JumpTo(duration_, to_, height_, jumps_));
}

// ---- Scale ----------------------------------------------------------------

ScaleTo* ScaleTo::create(float seconds, float s) {
    return autoreleased(new ScaleTo(toMicros(seconds), s, s));
}
ScaleTo* ScaleTo::create(float seconds, float sx, float sy) {
    return autoreleased(new ScaleTo(toMicros(seconds), sx, sy));
}

void ScaleTo::start(Node* target) {
    FiniteAction::start(target);
    if (!target) return;
    fromX_ = target->scaleX();
    fromY_ = target->scaleY();
}

void ScaleTo::update(float t) {
    if (target_) target_->setScale(lerp(fromX_, toX_, t), lerp(fromY_, toY_, t));
}

FiniteAction* ScaleTo::clone() const {
    return autoreleased(new ScaleTo(duration_, toX_, toY_));
}

ScaleBy* ScaleBy::create(float seconds, float s) {
    return autoreleased(new ScaleBy(toMicros(seconds), s, s));
}
ScaleBy* ScaleBy::create(float seconds, float sx, float sy) {
    return autoreleased(new ScaleBy(toMicros(seconds), sx, sy));
}

void ScaleBy::start(Node* target) {
    FiniteAction::start(target);
    if (!target) return;
    fromX_ = target->scaleX();
    fromY_ = target->scaleY();
}

void ScaleBy::update(float t) {
    if (target_) target_->setScale(lerp(fromX_, fromX_ * byX_, t), lerp(fromY_, fromY_ * byY_, t));
}

FiniteAction* ScaleBy::clone() const {
    return autoreleased(new ScaleBy(duration_, byX_, byY_));
}

// ---- Rotation -------------------------------------------------------------

RotateTo* RotateTo::create(float seconds, float degrees) {
    return autoreleased(new RotateTo(toMicros(seconds), degrees));
}

void RotateTo::start(Node* target) {
    FiniteAction::start(target);
    if (!target) return;
    from_ = std::fmod(target->rotation(), 360.0f);  // keeps the sign
    delta_ = std::fmod(to_ - from_, 360.0f);
    if (delta_ > 180) delta_ -= 360;
    if (delta_ < -180) delta_ += 360;
}

void RotateTo::update(float t) {
    if (target_) target_->setRotation(t == 1 ? from_ + delta_ : from_ + delta_ * t);
}

FiniteAction* RotateTo::clone() const {
    return autoreleased(new RotateTo(duration_, to_));
}

RotateBy* RotateBy::create(float seconds, float degrees) {
    return autoreleased(new RotateBy(toMicros(seconds), degrees));
}

void RotateBy::start(Node* target) {
    FiniteAction::start(target);
    if (target) from_ = target->rotation();
}

// Left as it ends (a spin by 360 from 0 ends at 360, not 0).
void RotateBy::update(float t) {
    if (target_) target_->setRotation(t == 1 ? from_ + by_ : from_ + by_ * t);
}

FiniteAction* RotateBy::clone() const {
    return autoreleased(new RotateBy(duration_, by_));
}

// ---- Opacity and colour -----------------------------------------------------

FadeTo* FadeTo::create(float seconds, std::uint8_t opacity) {
    return autoreleased(new FadeTo(toMicros(seconds), opacity));
}

void FadeTo::start(Node* target) {
    FiniteAction::start(target);
    if (target) from_ = target->opacity();
}

void FadeTo::update(float t) {
    if (target_) target_->setOpacity(lerpByte(from_, to_, t));
}

FiniteAction* FadeTo::clone() const {
    return autoreleased(new FadeTo(duration_, to_));
}

FadeIn* FadeIn::create(float seconds) {
    return autoreleased(new FadeIn(toMicros(seconds), 255));
}
FiniteAction* FadeIn::clone() const {
    return autoreleased(new FadeIn(duration_, to_));
}

FadeOut* FadeOut::create(float seconds) {
    return autoreleased(new FadeOut(toMicros(seconds), 0));
}
FiniteAction* FadeOut::clone() const {
    return autoreleased(new FadeOut(duration_, to_));
}

TintTo* TintTo::create(float seconds, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return autoreleased(new TintTo(toMicros(seconds), Color3B{r, g, b}));
}

void TintTo::start(Node* target) {
    FiniteAction::start(target);
    if (target) from_ = target->color();
}

void TintTo::update(float t) {
    if (!target_) return;
    target_->setColor(
        Color3B{lerpByte(from_.r, to_.r, t), lerpByte(from_.g, to_.g, t), lerpByte(from_.b, to_.b, t)});
}

FiniteAction* TintTo::clone() const {
    return autoreleased(new TintTo(duration_, to_));
}

DelayTime* DelayTime::create(float seconds) {
    return autoreleased(new DelayTime(toMicros(seconds)));
}
FiniteAction* DelayTime::clone() const {
    return autoreleased(new DelayTime(duration_));
}

// ---- Sequence -------------------------------------------------------------

Sequence::Sequence() : FiniteAction(0) {}

Sequence::~Sequence() {
    for (FiniteAction* a : actions_) a->release();
}

Sequence* Sequence::create(std::initializer_list<FiniteAction*> actions) {
    return create(std::vector<FiniteAction*>(actions));
}

// A child may appear more than once: it is restarted when it is reached again.
Sequence* Sequence::create(const std::vector<FiniteAction*>& actions) {
    auto* seq = autoreleased(new Sequence());
    for (FiniteAction* a : actions) {
        if (!a) {
            log("Sequence: a null action is left out");
            continue;
        }
        a->retain();
        seq->actions_.push_back(a);
        seq->duration_ = addMicros(seq->duration_, a->duration());
    }
    return seq;
}

// Each child starts when it is reached, so it takes its start values then.
void Sequence::start(Node* target) {
    FiniteAction::start(target);
    index_ = 0;
    if (!actions_.empty()) actions_[0]->start(target);
}

void Sequence::step(Micros dt) {
    firstStep_ = false;
    dt = std::max<Micros>(dt, 0);
    elapsed_ += dt;
    Micros left = dt;
    while (index_ < actions_.size()) {
        FiniteAction* child = actions_[index_];
        // A child reached exactly at a frame's end waits for the next frame,
        // unless it is instant: instant children run when they are reached.
        if (left == 0 && child->duration() > 0 && child->elapsed() == 0) break;
        child->step(left);
        if (!target_) return;  // stopped by its own child (RemoveSelf, a CallFunc)
        if (!child->done()) break;
        left = child->elapsed() - child->duration();  // carried into the next child
        if (++index_ < actions_.size()) actions_[index_]->start(target_);
    }
}

bool Sequence::done() const {
    return !firstStep_ && index_ >= actions_.size();
}

void Sequence::stop() {
    for (FiniteAction* a : actions_) a->stop();
    FiniteAction::stop();
}

// Driven by t (under an ease): finishes the children t has passed, then puts
// the current one at its share of t. Finished children are not rewound.
void Sequence::update(float t) {
    const Micros at = timeAt(t, duration_);
    Micros begin = 0;
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        FiniteAction* child = actions_[i];
        const Micros end = addMicros(begin, child->duration());
        if (i >= index_) {
            if (at < end || (at == end && child->duration() > 0 && t < 1)) {
                child->update(fractionOf(at - begin, child->duration()));
                return;
            }
            child->update(1);
            if (++index_ < actions_.size()) actions_[index_]->start(target_);
        }
        begin = end;
    }
}

FiniteAction* Sequence::clone() const {
    std::vector<FiniteAction*> copies;
    copies.reserve(actions_.size());
    for (FiniteAction* a : actions_) copies.push_back(a->clone());
    return create(copies);
}

// ---- Spawn ----------------------------------------------------------------

Spawn::Spawn() : FiniteAction(0) {}

Spawn::~Spawn() {
    for (FiniteAction* a : actions_) a->release();
}

Spawn* Spawn::create(std::initializer_list<FiniteAction*> actions) {
    auto* spawn = autoreleased(new Spawn());
    for (FiniteAction* a : actions) {
        if (!a) {
            log("Spawn: a null action is left out");
            continue;
        }
        // The same action twice would run against itself: the second gets a copy.
        if (std::find(spawn->actions_.begin(), spawn->actions_.end(), a) != spawn->actions_.end())
            a = a->clone();
        a->retain();
        spawn->actions_.push_back(a);
        spawn->duration_ = std::max(spawn->duration_, a->duration());
    }
    return spawn;
}

void Spawn::start(Node* target) {
    FiniteAction::start(target);
    for (FiniteAction* a : actions_) a->start(target);
}

void Spawn::step(Micros dt) {
    firstStep_ = false;
    dt = std::max<Micros>(dt, 0);
    elapsed_ += dt;
    for (FiniteAction* a : actions_) {
        if (!a->done()) a->step(dt);
    }
}

bool Spawn::done() const {
    if (firstStep_) return false;
    return std::all_of(actions_.begin(), actions_.end(), [](const FiniteAction* a) { return a->done(); });
}

void Spawn::stop() {
    for (FiniteAction* a : actions_) a->stop();
    FiniteAction::stop();
}

void Spawn::update(float t) {
    const Micros at = timeAt(t, duration_);
    for (FiniteAction* a : actions_) {
        // The longest children follow t itself, overshoot included; shorter ones stop at their end.
        if (a->duration() == duration_)
            a->update(t);
        else
            a->update(std::min(fractionOf(at, a->duration()), 1.0f));
    }
}

FiniteAction* Spawn::clone() const {
    auto* copy = autoreleased(new Spawn());
    for (FiniteAction* a : actions_) {
        FiniteAction* c = a->clone();
        c->retain();
        copy->actions_.push_back(c);
    }
    copy->duration_ = duration_;
    return copy;
}

// ---- Repeat ---------------------------------------------------------------

Repeat::Repeat(FiniteAction* inner, int times)
    : FiniteAction(mulMicros(inner->duration(), std::max(times, 0))),
      inner_(inner),
      times_(std::max(times, 0)) {
    inner_->retain();
}

Repeat::~Repeat() {
    inner_->release();
}

Repeat* Repeat::create(FiniteAction* action, int times) {
    if (!action) {
        log("Repeat: no action to repeat");
        return nullptr;
    }
    return autoreleased(new Repeat(action, times));
}

void Repeat::start(Node* target) {
    FiniteAction::start(target);
    count_ = 0;
    if (times_ > 0) inner_->start(target);
}

// The time left over when a cycle ends starts the next one, so k cycles end
// exactly where k periods of time put them.
void Repeat::step(Micros dt) {
    firstStep_ = false;
    dt = std::max<Micros>(dt, 0);
    elapsed_ += dt;
    Micros left = dt;
    while (count_ < times_) {
        inner_->step(left);
        if (!target_ || !inner_->done()) return;
        ++count_;
        if (count_ >= times_) return;
        left = inner_->elapsed() - inner_->duration();
        inner_->start(target_);
        if (left == 0 && inner_->duration() > 0) return;
    }
}

bool Repeat::done() const {
    return !firstStep_ && count_ >= times_;
}

void Repeat::stop() {
    inner_->stop();
    FiniteAction::stop();
}

void Repeat::update(float t) {
    if (count_ >= times_) return;
    const Micros period = inner_->duration();
    if (period <= 0 || t >= 1) {
        while (count_ < times_) {
            inner_->update(1);
            if (++count_ < times_) inner_->start(target_);
        }
        return;
    }
    const Micros at = std::max<Micros>(timeAt(t, duration_), 0);
    const int cycle = static_cast<int>(std::min<Micros>(at / period, times_ - 1));
    while (count_ < cycle) {
        inner_->update(1);
        ++count_;
        inner_->start(target_);
    }
    inner_->update(fractionOf(at - static_cast<Micros>(cycle) * period, period));
}

FiniteAction* Repeat::clone() const {
    return create(inner_->clone(), times_);
}

RepeatForever::RepeatForever(FiniteAction* inner) : inner_(inner) {
    inner_->retain();
}

RepeatForever::~RepeatForever() {
    inner_->release();
}

RepeatForever* RepeatForever::create(FiniteAction* action) {
    if (!action) {
        log("RepeatForever: no action to repeat");
        return nullptr;
    }
    return autoreleased(new RepeatForever(action));
}

void RepeatForever::start(Node* target) {
    Action::start(target);
    inner_->start(target);
}

// Leftover time carries into the next cycle; an inner action of no duration
// runs one cycle a frame.
void RepeatForever::step(Micros dt) {
    Micros left = std::max<Micros>(dt, 0);
    for (;;) {
        inner_->step(left);
        if (!target_ || !inner_->done()) return;
        left = inner_->elapsed() - inner_->duration();
        inner_->start(target_);
        // An instant cycle leaves all of the frame's time over: it would never run out.
        if (left == 0 || inner_->duration() <= 0) return;
    }
}

void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}

// ---- Frame animation ------------------------------------------------------

Animate* Animate::create(const std::vector<std::string>& frameFiles, float delayPerFrame) {
    const Micros perFrame = toMicros(delayPerFrame);
    return autoreleased(
        new Animate(mulMicros(perFrame, static_cast<std::int64_t>(frameFiles.size())), frameFiles));
}

void Animate::start(Node* target) {
    FiniteAction::start(target);
    shown_ = -1;
}

// Frame i shows from i delays on; the last stays when the animation ends.
void Animate::update(float t) {
    if (files_.empty()) return;
    auto* sprite = dynamic_cast<Sprite*>(target_);
    if (!sprite) return;
    const int last = static_cast<int>(files_.size()) - 1;
    int index = last;
    if (t < 1 && duration_ > 0) {
        const Micros perFrame = duration_ / static_cast<Micros>(files_.size());
        const Micros at = std::max<Micros>(timeAt(t, duration_), 0);
        index = static_cast<int>(std::min<Micros>(at / perFrame, last));
    }
    if (index == shown_) return;
    shown_ = index;
    sprite->setTexture(files_[static_cast<std::size_t>(index)]);
}

FiniteAction* Animate::clone() const {
    return autoreleased(new Animate(duration_, files_));
}

}  // namespace engine
