#pragma once
// Runs the frame loop: the running scene, scene replacement at the end of the
// frame, the clock, input queued by the host, and the render.
//
// One frame, in this order: queued input (touches, key releases, host events,
// background and foreground); due timers; per-frame updates; one step of every
// running action; a requested scene replacement; the render (when something
// is shown or saved) and the queued saves with their callbacks; the
// autorelease pool is drained last. While the loop is stopped only the input
// is handled: nothing else advances and no time is credited.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"

namespace engine {

class ActionManager;
class Canvas;
class Dispatcher;
class Scene;
class Scheduler;
class View;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class Director {
public:
    static Director& instance();

    void setView(View* view);
    View* view() const { return view_.get(); }
    Size windowSize() const;              // the view's window size, or 0 x 0 without a view
    Vec2 toGL(Vec2 viewPoint) const;      // y flipped: origin bottom left

    void setStatsDisplay(bool on) { stats_ = on; }
    bool statsDisplay() const { return stats_; }
    void setFrameInterval(float seconds) { interval_ = seconds; }
    float frameInterval() const { return interval_; }

    void runWithScene(Scene* scene);      // the first scene
    void replaceScene(Scene* scene);      // applied at the end of this frame
    Scene* runningScene() const { return running_.get(); }

    void stopLoop() { looping_ = false; }
    void startLoop() { looping_ = true; }
    bool looping() const { return looping_; }

    Dispatcher& dispatcher();
    Scheduler& scheduler();
    ActionManager& actions();

    Micros now() const { return now_; }
    std::uint64_t frameCount() const { return frames_; }

    // Host side. Touch points are pixel points of the frame (origin top left);
    // non-finite points are dropped here.
    void queueTouch(TouchPhase phase, int id, Vec2 pixel);
    void queueKeyRelease(int code);
    void queueBackground();
    void queueForeground();
    void queueHostEvent(std::function<void()> event);
    // Only the queued input, in order, as a frame starts with it: a host that
    // must have its background or foreground handled before it returns.
    void handleInput();
    // One frame of dt microseconds; with a canvas the running scene is drawn into it.
    void tick(Micros dt, Canvas* present = nullptr);
    // Runs in the render of a later frame (render-texture saves).
    void queueRenderTask(std::function<void()> task);

    using SceneObserver = std::function<void(Scene* scene)>;
    void setSceneObserver(SceneObserver observer) { sceneObserver_ = std::move(observer); }

    // Draws the running scene, scaled from design units to the canvas.
    void render(Canvas& canvas) const;
    // Drops the scenes, timers, actions, listeners and queued input (tests, shutdown).
    void reset();

private:
    Director();
    ~Director();
    struct Pending;

    RefPtr<View> view_;
    RefPtr<Scene> running_;
    RefPtr<Scene> next_;
    bool stats_ = false;
    float interval_ = 1.0f / 60;
    bool looping_ = true;
    Micros now_ = 0;
    std::uint64_t frames_ = 0;
    std::unique_ptr<Pending> pending_;
    std::unique_ptr<Dispatcher> dispatcher_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actions_;
    SceneObserver sceneObserver_;
};

}  // namespace engine
