#pragma once
// A layer: the window's size, its anchor at its centre, placed by its
// lower-left corner (the anchor is only the pivot of its scale and rotation).
#include "engine/scene/Node.h"

namespace engine {

class Layer : public Node {
public:
    static Layer* create();
    bool init() override;  // content size = window size, anchor (0.5, 0.5), position (0, 0)

protected:
    bool positionsByCorner() const override { return true; }
};

}  // namespace engine
