#include "engine/scene/Scene.h"

#include "engine/scene/Director.h"

namespace engine {

Scene* Scene::create() {
    auto* scene = new Scene();
    scene->init();
    scene->autorelease();
    return scene;
}

bool Scene::init() {
    if (!Node::init()) return false;
    setContentSize(Director::instance().windowSize());
    setAnchor({0.5f, 0.5f});
    setPosition(0, 0);
    return true;
}

}  // namespace engine
