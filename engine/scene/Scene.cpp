/*
 * Creates autoreleased scene nodes, whose init() calls fillWindow() once Node's setup has
 * succeeded.
 */
#include "engine/scene/Scene.h"

namespace engine {

Scene* Scene::create() {
    auto* scene = new Scene();
    scene->init();
    return autoreleased(scene);
}

bool Scene::init() {
    if (!Node::init()) return false;
    fillWindow();
    return true;
}

}  // namespace engine
