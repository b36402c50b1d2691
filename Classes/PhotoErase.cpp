#include "PhotoErase.h"

#include <cmath>

#include "engine/render/BlendFunc.h"
#include "engine/scene/Director.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"

namespace makeover {

namespace {

// The longest segment that lies inside the window, plus the first point.
std::size_t stampBound() {
    const engine::Size window = engine::Director::instance().windowSize();
    const double diagonal = std::hypot(static_cast<double>(window.width), static_cast<double>(window.height));
    // A 768 x 1024 window has a diagonal of 1280, so the bound is 1281 points.
    return static_cast<std::size_t>(std::ceil(diagonal)) + 1;
}

}  // namespace

std::vector<engine::Vec2> strokePoints(engine::Vec2 cur, engine::Vec2 prev) {
    const float dx = prev.x - cur.x;
    const float dy = prev.y - cur.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    std::vector<engine::Vec2> points;
    // An infinite length would keep the last loop from ending and a NaN would yield no points, so
    // either gives cur alone.
    if (!std::isfinite(d)) {
        points.push_back(cur);
        return points;
    }
    const std::size_t bound = stampBound();
    // The test on bound keeps the divisor bound - 1 above zero.
    if (static_cast<double>(d) + 1 > static_cast<double>(bound) && bound > 1) {
        points.reserve(bound);
        for (std::size_t i = 0; i < bound; ++i) {
            const float f = static_cast<float>(i) / static_cast<float>(bound - 1);
            points.emplace_back(cur.x + dx * f, cur.y + dy * f);
        }
        return points;
    }
    // A length of 2.5 gives counts 0, 1 and 2 at fractions 0, 0.4 and 0.8. A length of 0 gives one
    // point, with the fraction set to 0 to avoid 0 / 0.
    for (int count = 0; static_cast<float>(count) <= d; ++count) {
        const float f = d == 0 ? 0.0f : static_cast<float>(count) / d;
        points.emplace_back(cur.x + dx * f, cur.y + dy * f);
    }
    return points;
}

void snapshotInto(engine::RenderTexture* photo, const std::vector<engine::Node*>& copies) {
    if (!photo) return;
    photo->begin();
    for (engine::Node* copy : copies) {
        if (!copy) continue;
        // The copy is shown just long enough to be drawn into the photo.
        copy->setVisible(true);
        photo->draw(copy);
        copy->setVisible(false);
    }
    photo->end();
}

engine::Vec2 eraseStroke(engine::RenderTexture* photo, const std::vector<engine::Vec2>& points,
                         const EraseStroke& stroke) {
    engine::Vec2 last = stroke.stampOffset;
    if (!photo) return last;
    photo->begin();
    if (!points.empty()) {
        // One stamp moved from point to point: each draw records it as it
        // stands. Autoreleased: never added to the scene, freed at the end of the frame.
        engine::Sprite* stamp = engine::Sprite::create("brush.png");
        stamp->setScale(stroke.stampScale.x, stroke.stampScale.y);
        stamp->setBlend(engine::BlendFunc::erase());
        // Room for the stamps (a window's diagonal at most) and the overlay drawn after them.
        photo->reserveDraws(static_cast<int>(points.size()) + 1);
        for (const engine::Vec2& point : points) {
            last = {point.x + stroke.stampOffset.x, point.y + stroke.stampOffset.y};
            stamp->setPosition(last);
            if (stroke.eachStamp) stroke.eachStamp(point, last);
            photo->drawStamp(stamp);
        }
    }
    if (stroke.beforeEnd) stroke.beforeEnd(photo);
    photo->end();
    photo->flush();
    return last;
}

}  // namespace makeover
