#pragma once
// The frame every scene layer of the game follows: createScene() and create(),
// the listeners its set-up registers, the touch point in the layer's own space
// and the touch lock. Scene classes derive from SceneLayer<TheirClass>.
#include <new>
#include <type_traits>

#include "engine/core/Geometry.h"
#include "engine/core/Log.h"
#include "engine/input/Dispatcher.h"
#include "engine/input/Listeners.h"
#include "engine/input/Touch.h"
#include "engine/platform/Audio.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace makeover {

// create(): the engine's create pattern (engine::Node::made), every member
// starting at zero (each class gives its members zero initialisers). A failed
// set-up destroys the layer and gives null.
template <class T>
T* createLayer() {
    return engine::Node::made(new (std::nothrow) T());
}

// createScene(): a new scene with one new layer at z 0; null (logged) when the
// layer could not be made, so no caller ever adds or runs a null layer.
template <class T>
engine::Scene* createSceneOf(const char* className) {
    T* layer = T::create();
    if (!layer) {
        engine::log("%s::createScene: the layer could not be made", className);
        return nullptr;
    }
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layer, 0);
    return scene;
}

// Replaces the running scene; a null scene is logged and the running one stays.
inline void replaceWith(engine::Scene* scene) {
    if (!scene) {
        engine::logText("no scene to open: the running scene stays");
        return;
    }
    engine::Director::instance().replaceScene(scene);
}

// A one-shot effect as every scene plays it: no loop, pitch 1.0, pan 0, gain 1.0.
inline void playEffectOnce(const char* file) {
    engine::Audio::instance().playEffect(file, false, 1.0f, 0.0f, 1.0f);
}
inline void playTapSound() { playEffectOnce("tap.mp3"); }

// Far from every box: where a touch lands when the layer's transform is singular.
constexpr engine::Vec2 kNowhere{-1.0e9f, -1.0e9f};

// The touch's view location, converted to GL and then into `node`'s space.
inline engine::Vec2 touchInNode(const engine::Node* node, const engine::Touch* touch) {
    engine::Vec2 gl = engine::Director::instance().toGL(touch->location());
    return node->toNodeSpace(gl).value_or(kNowhere);
}

template <class T>
class SceneLayer : public engine::Layer {
public:
    static T* create() { return createLayer<T>(); }

protected:
    // The common set-up after the scene is built: a swallowing one-by-one
    // listener bound to began, ended and moved (no cancel), and a key-release
    // listener bound to the back-key handler.
    void registerSceneListeners() {
        T* self = static_cast<T*>(this);
        auto* listener = engine::TouchListener::create();
        listener->setSwallow(true);
        listener->onBegan = [self](engine::Touch* t) { return self->onTouchBegan(t); };
        listener->onEnded = [self](engine::Touch* t) { self->onTouchEnded(t); };
        listener->onMoved = [self](engine::Touch* t) { self->onTouchMoved(t); };
        auto& dispatcher = engine::Director::instance().dispatcher();
        touchListener = dispatcher.addTouchListener(listener, this) ? listener : nullptr;

        auto* keys = engine::KeyListener::create();
        keys->onReleased = [self](int code) { self->onKeyReleased(code); };
        dispatcher.addKeyListener(keys, this);
    }

    void setTouchEnabled(bool on) {
        if (touchListener) touchListener->setEnabled(on);
    }

    engine::Vec2 touchLocation{};
    engine::TouchListener* touchListener = nullptr;   // owned by the dispatcher
};

}  // namespace makeover

// Deferred steps: a one-shot call of a member of this scene layer after
// `delay` seconds, keyed by the member's own name, so a misspelt member does
// not compile and the key always matches the member it calls. Scheduling a
// step that is still pending keeps the pending one.
#define MAKEOVER_DEFER(member, delay)                                                    \
    this->scheduleOnce(                                                                   \
        #member, [self = this] { self->member(); }, static_cast<float>(delay))
// Drops a pending deferred step of this layer.
#define MAKEOVER_CANCEL(member)                                                          \
    ((void)&std::remove_cv_t<std::remove_pointer_t<decltype(this)>>::member, this->unschedule(#member))
// Whether a deferred step of this layer is pending.
#define MAKEOVER_PENDING(member)                                                         \
    ((void)&std::remove_cv_t<std::remove_pointer_t<decltype(this)>>::member, this->isScheduled(#member))
