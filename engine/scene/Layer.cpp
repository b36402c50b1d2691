/*
 * Makes a layer and, once Node::init succeeds, fits it to the window.
 */
#include "engine/scene/Layer.h"

namespace engine {

Layer* Layer::create() {
    return made(new (std::nothrow) Layer());
}

bool Layer::init() {
    if (!Node::init()) return false;
    fillWindow();
    return true;
}

}  // namespace engine
