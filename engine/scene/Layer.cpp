#include "engine/scene/Layer.h"

#include "engine/scene/Director.h"

namespace engine {

Layer* Layer::create() {
    auto* layer = new Layer();
    layer->init();
    layer->autorelease();
    return layer;
}

bool Layer::init() {
    if (!Node::init()) return false;
    setContentSize(Director::instance().windowSize());
    setAnchor({0.5f, 0.5f});
    setPosition(0, 0);
    return true;
}

}  // namespace engine
