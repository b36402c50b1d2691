/*
 * Converts between frame pixels and design units with one scale per axis, worked out on each call
 * so a new frame size counts at once. Without a design size both scales are 1. The context
 * attributes are shared by the whole process.
 */
#include "engine/scene/View.h"

#include <cmath>

#include "engine/core/Log.h"

namespace engine {

namespace {
ContextAttributes& attributes() {
    static ContextAttributes attrs;
    return attrs;
}
}  // namespace

View* View::create(const std::string& name, Size framePixels) {
    auto* view = new View();
    view->name_ = name;
    view->frame_ = framePixels;
    view->autorelease();
    return view;
}

void View::setDesignResolution(Size design, ResolutionPolicy policy) {
    // NaN fails the > 0 tests and infinity the isfinite ones; a rejected size leaves the earlier
    // design in force.
    if (!(design.width > 0) || !(design.height > 0) || !std::isfinite(design.width) ||
        !std::isfinite(design.height)) {
        log("View::setDesignResolution: %gx%g is not a usable size", static_cast<double>(design.width),
            static_cast<double>(design.height));
        return;
    }
    design_ = design;
    policy_ = policy;
    hasDesign_ = true;
}

float View::scaleX() const {
    return hasDesign_ ? frame_.width / design_.width : 1.0f;
}

float View::scaleY() const {
    return hasDesign_ ? frame_.height / design_.height : 1.0f;
}

Vec2 View::pixelToView(Vec2 pixel) const {
    // With a frame 1920 wide and a design 960 wide, sx is 2 and pixel x 300 becomes 150.
    const float sx = scaleX(), sy = scaleY();
    // A frame of no size has no scale to undo.
    return {sx > 0 ? pixel.x / sx : pixel.x, sy > 0 ? pixel.y / sy : pixel.y};
}

Vec2 View::viewToPixel(Vec2 view) const {
    return {view.x * scaleX(), view.y * scaleY()};
}

void View::setContextAttributes(ContextAttributes attrs) {
    attributes() = attrs;
}

ContextAttributes View::contextAttributes() {
    return attributes();
}

}  // namespace engine
