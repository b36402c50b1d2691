#pragma once
// The host's view: the frame size in pixels and the design size with its
// policy. Until a design size is set the window size is the frame size; after,
// it is the design size, stretched to the frame (exact fit: independent x and
// y scales, no borders).
#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace engine {

enum class ResolutionPolicy { ExactFit };

struct ContextAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

class View : public Ref {
public:
    static View* create(const std::string& name, Size framePixels);

    const std::string& name() const { return name_; }
    Size frameSize() const { return frame_; }
    void setFrameSize(Size pixels) { frame_ = pixels; }
    void setDesignResolution(Size design, ResolutionPolicy policy);
    bool hasDesignResolution() const { return hasDesign_; }
    Size designSize() const { return design_; }
    ResolutionPolicy policy() const { return policy_; }
    Size windowSize() const { return hasDesign_ ? design_ : frame_; }
    float scaleX() const;   // frame pixels per design unit
    float scaleY() const;
    // A pixel point of the frame (origin top left) in view units (design units, origin top left).
    Vec2 pixelToView(Vec2 pixel) const;
    Vec2 viewToPixel(Vec2 view) const;

    // Handed over by the application delegate before the view exists.
    static void setContextAttributes(ContextAttributes attrs);
    static ContextAttributes contextAttributes();

private:
    View() = default;
    std::string name_;
    Size frame_;
    Size design_;
    bool hasDesign_ = false;
    ResolutionPolicy policy_ = ResolutionPolicy::ExactFit;
};

}  // namespace engine
