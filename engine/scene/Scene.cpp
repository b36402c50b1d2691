/*
 * Makes a root node that fills the window once base set-up succeeds.
 */
#include "engine/scene/Scene.h"

namespace engine {

Scene* Scene::create() {
    return made(new (std::nothrow) Scene());
}

bool Scene::init() {
    if (!Node::init()) return false;
    fillWindow();
    return true;
}

}  // namespace engine
