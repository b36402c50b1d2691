#include "engine/scheduler/Scheduler.h"

#include <algorithm>
#include <utility>

#include "engine/scene/Node.h"

namespace engine {

// Cancelling only marks a timer while a pass runs; the pass compacts when it
// is over, so callbacks may schedule, cancel or destroy nodes freely.

void Scheduler::scheduleOnce(Node* target, const std::string& key, std::function<void()> fn, Micros delay,
                             bool paused) {
    if (isScheduled(target, key)) return;  // the pending one stays as it was
    timers_.push_back(
        Timer{target, key, std::move(fn), std::max<Micros>(delay, 0), 0, false, paused, false, nextOrder_++});
    ++liveTimers_[target];
}

void Scheduler::scheduleRepeat(Node* target, const std::string& key, std::function<void()> fn,
                               Micros interval, bool paused) {
    if (isScheduled(target, key)) return;
    timers_.push_back(Timer{target, key, std::move(fn), std::max<Micros>(interval, 0), 0, true, paused, false,
                            nextOrder_++});
    ++liveTimers_[target];
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    auto live = liveTimers_.find(target);
    if (live == liveTimers_.end()) return;
    for (Timer& t : timers_) {
        if (t.target == target && !t.cancelled && t.key == key) {
            t.cancelled = true;
            --live->second;
        }
    }
    if (live->second <= 0) liveTimers_.erase(live);
    if (!inTimers_) compactTimers();
}

void Scheduler::unscheduleAll(Node* target) {
    if (!liveTimers_.erase(target)) return;
    for (Timer& t : timers_) {
        if (t.target == target) t.cancelled = true;
    }
    if (!inTimers_) compactTimers();
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    if (!liveTimers_.count(target)) return false;
    return std::any_of(timers_.begin(), timers_.end(),
                       [&](const Timer& t) { return t.target == target && !t.cancelled && t.key == key; });
}

std::vector<std::string> Scheduler::pending(const Node* target) const {
    std::vector<std::string> keys;
    if (!liveTimers_.count(target)) return keys;
    for (const Timer& t : timers_) {
        if (t.target == target && !t.cancelled) keys.push_back(t.key);
    }
    return keys;
}

void Scheduler::scheduleUpdate(Node* target, bool paused) {
    if (!target) return;
    for (const Update& u : updates_) {
        if (u.target == target && !u.cancelled) return;
    }
    updates_.push_back(Update{target, paused, false});
}

void Scheduler::unscheduleUpdate(Node* target) {
    bool found = false;
    for (Update& u : updates_) {
        if (u.target == target && !u.cancelled) {
            u.cancelled = true;
            found = true;
        }
    }
    if (found && !inUpdates_) compactUpdates();
}

void Scheduler::pauseTarget(Node* target) {
    if (liveTimers_.count(target)) {
        for (Timer& t : timers_) {
            if (t.target == target) t.paused = true;
        }
    }
    for (Update& u : updates_) {
        if (u.target == target) u.paused = true;
    }
}

void Scheduler::resumeTarget(Node* target) {
    if (liveTimers_.count(target)) {
        for (Timer& t : timers_) {
            if (t.target == target) t.paused = false;
        }
    }
    for (Update& u : updates_) {
        if (u.target == target) u.paused = false;
    }
}

// Timers scheduled by a callback of this pass start counting in the next
// frame, so they neither fire nor count time here.
void Scheduler::runTimers(Micros dt) {
    if (inTimers_) return;
    inTimers_ = true;
    dt = std::max<Micros>(dt, 0);
    const std::size_t n = timers_.size();
    std::vector<std::size_t> due;
    for (std::size_t i = 0; i < n; ++i) {
        Timer& t = timers_[i];
        if (t.cancelled || t.paused) continue;
        t.counted += dt;
        if (t.counted >= t.interval) due.push_back(i);
    }
    // The one that fell due earliest in the frame has the largest overshoot.
    std::stable_sort(due.begin(), due.end(), [this](std::size_t a, std::size_t b) {
        const Timer& x = timers_[a];
        const Timer& y = timers_[b];
        const Micros ox = x.counted - x.interval;
        const Micros oy = y.counted - y.interval;
        return ox != oy ? ox > oy : x.order < y.order;
    });
    for (std::size_t i : due) {
        Timer& t = timers_[i];
        // An earlier callback of this pass may have cancelled or paused it.
        if (t.cancelled || t.paused) continue;
        Node* target = t.target;
        std::function<void()> fn;
        if (t.repeat) {
            // At most once a frame; the remainder carries so the period does not drift.
            t.counted -= t.interval;
            if (t.interval > 0 && t.counted >= t.interval) t.counted %= t.interval;
            if (t.interval == 0) t.counted = 0;
            fn = t.fn;
        } else {
            // Fired: it no longer counts as pending, so the callback may schedule it again.
            t.cancelled = true;
            auto live = liveTimers_.find(target);
            if (live != liveTimers_.end() && --live->second <= 0) liveTimers_.erase(live);
            fn = std::move(t.fn);
        }
        if (!fn) continue;
        if (target) target->retain();
        fn();
        if (target) target->release();
    }
    inTimers_ = false;
    compactTimers();
}

void Scheduler::runUpdates(Micros dt) {
    if (inUpdates_) return;
    inUpdates_ = true;
    const float seconds = static_cast<float>(toSeconds(std::max<Micros>(dt, 0)));
    const std::size_t n = updates_.size();  // registrations made by an update wait for the next frame
    for (std::size_t i = 0; i < n; ++i) {
        if (updates_[i].cancelled || updates_[i].paused) continue;
        Node* target = updates_[i].target;
        target->retain();
        target->update(seconds);
        target->release();
    }
    inUpdates_ = false;
    compactUpdates();
}

void Scheduler::compactTimers() {
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const Timer& t) { return t.cancelled; }),
                  timers_.end());
}

void Scheduler::compactUpdates() {
    updates_.erase(
        std::remove_if(updates_.begin(), updates_.end(), [](const Update& u) { return u.cancelled; }),
        updates_.end());
}

void Scheduler::clear() {
    for (Timer& t : timers_) t.cancelled = true;
    for (Update& u : updates_) u.cancelled = true;
    liveTimers_.clear();
    if (!inTimers_) compactTimers();
    if (!inUpdates_) compactUpdates();
}

}  // namespace engine
