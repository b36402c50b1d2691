/*
 * Runs the game one frame at a time: tick() delivers queued input, advances timers, updates and
 * actions, swaps in a requested scene, draws, runs render tasks and drains the autorelease pool.
 * Input and render tasks enter through queues guarded by one mutex, so other threads may add to
 * them. The scenes, clock and managers are used without that lock and belong to the thread that
 * calls tick(). Once a scene runs, a request for another waits in next_ until the frame's
 * callbacks have returned.
 */
#include "engine/scene/Director.h"

#include <algorithm>
#include <iterator>

#include <mutex>
#include <variant>

#include "engine/actions/ActionManager.h"
#include "engine/core/Log.h"
#include "engine/input/Dispatcher.h"
#include "engine/input/Listeners.h"
#include "engine/input/Touch.h"
#include "engine/platform/Application.h"
#include "engine/render/Canvas.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"
#include "engine/scheduler/Scheduler.h"

namespace engine {

namespace {
struct TouchInput {
    TouchPhase phase;
    int id;
    // In the host's pixels; converted to view coordinates only on delivery, with the view set at
    // that time.
    Vec2 pixel;
};
struct KeyInput {
    int code;
};
struct BackgroundInput {};
struct ForegroundInput {};
using HostInput = std::function<void()>;
using Input = std::variant<TouchInput, KeyInput, BackgroundInput, ForegroundInput, HostInput>;
}  // namespace

// Hosts may queue from their own threads (the host notification); the frame takes the queue under the lock.
struct Director::Pending {
    std::mutex mutex;
    // One queue for all kinds, so touches, keys, host events and background changes are delivered
    // in the order they arrived.
    std::vector<Input> input;
    std::vector<std::function<void()>> renderTasks;
};

Director& Director::instance() {
    // Never destroyed: nodes released during static destruction still find it.
    static Director* director = new Director();
    return *director;
}

Director::Director()
    : pending_(std::make_unique<Pending>()),
      dispatcher_(std::make_unique<Dispatcher>()),
      scheduler_(std::make_unique<Scheduler>()),
      actions_(std::make_unique<ActionManager>()) {}

Director::~Director() = default;

void Director::setView(View* view) {
    view_ = view;
}

Size Director::windowSize() const {
    return view_ ? view_->windowSize() : Size();
}

Vec2 Director::toGL(Vec2 viewPoint) const {
    // Flips the vertical axis: in a window 640 high, y = 100 becomes 540.
    return {viewPoint.x, windowSize().height - viewPoint.y};
}

Dispatcher& Director::dispatcher() {
    return *dispatcher_;
}
Scheduler& Director::scheduler() {
    return *scheduler_;
}
ActionManager& Director::actions() {
    return *actions_;
}

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        logText("Director::runWithScene: no scene to run");
        return;
    }
    if (running_) {
        replaceScene(scene);
        return;
    }
    // Set before onEnter(), so a replaceScene() made from there finds a running scene and is
    // queued instead of entering a second scene inside the first one's onEnter().
    running_ = scene;
    scene->onEnter();
    if (sceneObserver_) sceneObserver_(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        logText("Director::replaceScene: no scene given; the running scene stays");
        return;
    }
    if (!running_) {
        runWithScene(scene);
        return;
    }
    // A second request in the same frame wins; the first scene never runs.
    if (next_ && next_.get() != scene) next_->cleanup();
    next_.reset();
    // Asking for the scene that already runs cancels a waiting switch and leaves that scene
    // untouched.
    if (scene != running_.get()) next_ = scene;
}

void Director::queueTouch(TouchPhase phase, int id, Vec2 pixel) {
    if (!pixel.finite()) return;
    std::lock_guard lock(pending_->mutex);
    pending_->input.emplace_back(TouchInput{phase, id, pixel});
}

void Director::queueKeyRelease(int code) {
    std::lock_guard lock(pending_->mutex);
    pending_->input.emplace_back(KeyInput{code});
}

void Director::queueBackground() {
    std::lock_guard lock(pending_->mutex);
    pending_->input.emplace_back(BackgroundInput{});
}

void Director::queueForeground() {
    std::lock_guard lock(pending_->mutex);
    pending_->input.emplace_back(ForegroundInput{});
}

void Director::queueHostEvent(std::function<void()> event) {
    // Calling an empty std::function throws, so one is turned away here and not in the middle of a
    // frame.
    if (!event) return;
    std::lock_guard lock(pending_->mutex);
    pending_->input.emplace_back(HostInput(std::move(event)));
}

void Director::queueRenderTask(std::function<void()> task) {
    if (!task) return;
    std::lock_guard lock(pending_->mutex);
    pending_->renderTasks.push_back(std::move(task));
}

void Director::handleInput() {
    // Input queued while this runs waits for the next frame.
    std::vector<Input> input;
    {
        std::lock_guard lock(pending_->mutex);
        // The lock covers only the swap. Handlers run without it, since one that queues more input
        // would otherwise lock the same mutex twice.
        input.swap(pending_->input);
    }
    for (Input& event : input) {
        if (auto* t = std::get_if<TouchInput>(&event)) {
            const Vec2 point = view_ ? view_->pixelToView(t->pixel) : t->pixel;
            dispatcher_->dispatchTouch(t->phase, t->id, point);
        } else if (auto* k = std::get_if<KeyInput>(&event)) {
            dispatcher_->dispatchKeyRelease(k->code);
        } else if (std::holds_alternative<BackgroundInput>(event)) {
            if (Application* app = Application::current()) app->enteredBackground();
        } else if (std::holds_alternative<ForegroundInput>(event)) {
            if (Application* app = Application::current()) app->enteredForeground();
        } else if (auto* h = std::get_if<HostInput>(&event)) {
            (*h)();
        }
    }
}

void Director::tick(Micros dt, Canvas* present) {
    if (dt < 0) dt = 0;
    std::size_t dueTasks = 0;  // render tasks queued before this frame: saves run a frame later
    {
        std::lock_guard lock(pending_->mutex);
        // With two tasks waiting here and a third queued by a handler during this frame, the first
        // two run below and the third runs next frame.
        dueTasks = pending_->renderTasks.size();
    }
    // Outside the looping_ test, so input, including the return to the foreground, is still
    // delivered while the loop is stopped; the clock, scene switch, drawing and render tasks wait.
    handleInput();

    if (looping_) {
        now_ += dt;
        actions_->holdNewActions();
        scheduler_->runTimers(dt);
        scheduler_->runUpdates(dt);
        actions_->step(dt);
        // Done after timers, updates and actions have returned, so a callback that asks for a new
        // scene does not have its own scene torn down under it.
        if (next_) {
            // Holds the old scene alive through onExit() and cleanup(), while running_ already
            // names the new one.
            RefPtr<Scene> old = std::move(running_);
            running_ = std::move(next_);
            // Emptied before the callbacks below, so a replaceScene() made from onExit() or
            // onEnter() stays in next_ for the following frame.
            next_.reset();
            // The old scene's timers, actions and listeners go with it and never fire.
            if (old) {
                old->onExit();
                old->cleanup();
            }
            running_->onEnter();
            if (sceneObserver_) sceneObserver_(running_.get());
        }
        // Without a canvas the frame is only not drawn; render tasks still run and the frame is
        // counted.
        if (present) render(*present);
        std::vector<std::function<void()>> tasks;
        {
            std::lock_guard lock(pending_->mutex);
            auto& queued = pending_->renderTasks;
            // The queue can be shorter than it was at the start of the frame, as when a handler
            // called reset(), so the count is capped.
            const auto end = queued.begin() + static_cast<std::ptrdiff_t>(std::min(dueTasks, queued.size()));
            std::move(queued.begin(), end, std::back_inserter(tasks));
            queued.erase(queued.begin(), end);
        }
        // Run after drawing and outside the lock, so a task may queue another one.
        for (auto& task : tasks) task();
        ++frames_;
    }
    // Comes last, and also when the loop is stopped: objects autoreleased during the frame stay
    // valid until here.
    AutoreleasePool::instance().drain();
}

void Director::render(Canvas& canvas) const {
    canvas.clear({0, 0, 0, 1});
    const Size window = windowSize();
    Texture* target = canvas.target();
    // The size test also keeps the divisions below from dividing by zero.
    if (running_ && target && window.width > 0 && window.height > 0) {
        // A target 1920 wide showing a window 960 wide gives a horizontal scale of 2; the two axes
        // scale independently.
        const AffineTransform designToCanvas =
            AffineTransform::scaling(static_cast<float>(target->width()) / window.width,
                                     static_cast<float>(target->height()) / window.height);
        running_->visit(canvas, designToCanvas);
    }
    canvas.flush();  // the frame is drawn when render returns
}

void Director::reset() {
    // A waiting scene was never entered through this switch, so it gets cleanup() without
    // onExit().
    if (next_) next_->cleanup();
    next_.reset();
    if (running_) {
        RefPtr<Scene> old = std::move(running_);
        running_.reset();
        if (old->running()) old->onExit();
        old->cleanup();
    }
    // Cleared after the scenes have left, so whatever their exit and cleanup still add to these is
    // dropped too.
    dispatcher_->clear();
    scheduler_->clear();
    actions_->clear();
    std::vector<Input> droppedInput;
    std::vector<std::function<void()>> droppedTasks;
    {
        std::lock_guard lock(pending_->mutex);
        // Swapped out and destroyed after the lock is released: destroying a queued function
        // destroys what it captured, and code run by that may queue again.
        droppedInput.swap(pending_->input);
        droppedTasks.swap(pending_->renderTasks);
    }
    droppedInput.clear();
    droppedTasks.clear();
    view_.reset();
    stats_ = false;
    interval_ = 1.0f / 60;
    looping_ = true;
    now_ = 0;
    frames_ = 0;
    sceneObserver_ = nullptr;
    // Last, so objects autoreleased by any of the steps above are let go before reset() returns.
    AutoreleasePool::instance().drain();
}

}  // namespace engine
