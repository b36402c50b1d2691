#pragma once
// The root of what the director shows; placed like a layer.
#include "engine/scene/Node.h"

namespace engine {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;

protected:
    bool positionsByCorner() const override { return true; }
};

}  // namespace engine
