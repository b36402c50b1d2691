#pragma once
// One finger on the screen: its id and its current, previous and start
// locations in view units (origin top left).
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace engine {

class Touch : public Ref {
public:
    static Touch* create(int id, Vec2 viewPoint);
    int id() const { return id_; }
    Vec2 location() const { return location_; }
    Vec2 previousLocation() const { return previous_; }
    Vec2 startLocation() const { return start_; }
    void moveTo(Vec2 viewPoint) { previous_ = location_; location_ = viewPoint; }

private:
    Touch() = default;
    int id_ = 0;
    Vec2 location_, previous_, start_;
};

}  // namespace engine
