#include "engine/input/Touch.h"

namespace engine {

Touch* Touch::create(int id, Vec2 viewPoint) {
    auto* touch = new Touch();
    touch->id_ = id;
    // Before the first move, the previous location is where the touch began.
    touch->location_ = touch->previous_ = touch->start_ = viewPoint;
    touch->autorelease();
    return touch;
}

}  // namespace engine
