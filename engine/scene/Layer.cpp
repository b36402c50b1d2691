/*
 * Creates autoreleased nodes that fillWindow fits to the window once Node's own set-up succeeds.
 */
#include "engine/scene/Layer.h"

namespace engine {

Layer* Layer::create() {
    auto* layer = new Layer();
    layer->init();
    return autoreleased(layer);
}

bool Layer::init() {
    if (!Node::init()) return false;
    fillWindow();
    return true;
}

}  // namespace engine
