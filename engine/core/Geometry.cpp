/*
 * Measures and tests points and rectangles, and builds, composes and inverts the affine transforms
 * that map them. Nothing here keeps state, so calls need no order. Both rectangle tests turn empty
 * ones away first, and transformed relies on apply to carry corners through a matrix.
 */
#include "engine/core/Geometry.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Vec2::length() const {
    return std::hypot(x, y);
}

bool Vec2::finite() const {
    return std::isfinite(x) && std::isfinite(y);
}

bool Rect::containsPoint(Vec2 p) const {
    // The comparisons below include the edges, so without this check a zero-width rectangle would
    // contain the points on its line.
    if (empty()) return false;
    return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
}

bool Rect::intersectsRect(const Rect& o) const {
    if (empty() || o.empty()) return false;
    // Strict comparisons let touching edges meet: one ending at x = 10 and another starting at 10
    // are not separated.
    return !(maxX() < o.minX() || o.maxX() < minX() || maxY() < o.minY() || o.maxY() < minY());
}

Rect Rect::transformed(const AffineTransform& t) const {
    // All four corners are needed, since a rotation can make any of them an extreme.
    const Vec2 corners[4] = {
        t.apply({minX(), minY()}),
        t.apply({maxX(), minY()}),
        t.apply({minX(), maxY()}),
        t.apply({maxX(), maxY()}),
    };
    float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Vec2& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    // A 2 by 1 rectangle at the origin, turned 90 degrees clockwise, gives {0, -2, 1, 2}.
    return {x0, y0, x1 - x0, y1 - y0};
}

AffineTransform AffineTransform::translation(float x, float y) {
    return {1, 0, 0, 1, x, y};
}

AffineTransform AffineTransform::scaling(float sx, float sy) {
    return {sx, 0, 0, sy, 0, 0};
}

AffineTransform AffineTransform::rotationClockwise(float degrees) {
    // Exact values at quarter turns, so boxes of upright or turned nodes do not
    // pick up rounding noise.
    double s = 0, c = 1;
    double turns = std::fmod(static_cast<double>(degrees), 360.0);
    // fmod keeps the sign, so -90 becomes 270 here and still meets its exact case.
    if (turns < 0) turns += 360.0;
    if (turns == 0) {
        s = 0, c = 1;
    } else if (turns == 90) {
        s = 1, c = 0;
    } else if (turns == 180) {
        s = 0, c = -1;
    } else if (turns == 270) {
        s = -1, c = 0;
    } else {
        const double r = turns * M_PI / 180.0;
        s = std::sin(r);
        c = std::cos(r);
    }
    // Clockwise in a y-up space: (1, 0) turns towards (0, -1).
    return {
        static_cast<float>(c), static_cast<float>(-s), static_cast<float>(s), static_cast<float>(c), 0, 0};
}

Vec2 AffineTransform::apply(Vec2 p) const {
    return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
}

// The inner offset passes through the outer matrix: scaling(2, 2) * translation(3, 0) has tx = 6,
// the reverse order 3.
AffineTransform AffineTransform::operator*(const AffineTransform& n) const {
    return {
        a * n.a + c * n.b, b * n.a + d * n.b,        a * n.c + c * n.d,
        b * n.c + d * n.d, a * n.tx + c * n.ty + tx, b * n.tx + d * n.ty + ty,
    };
}

std::optional<AffineTransform> AffineTransform::inverse() const {
    // In double, each product of two floats is exact before the subtraction.
    const double det = static_cast<double>(a) * d - static_cast<double>(b) * c;
    if (det == 0 || !std::isfinite(det)) return std::nullopt;
    const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The inverse matrix applied to the old offset, negated, so that the offset is undone.
    const double itx = -(ia * tx + ic * ty);
    const double ity = -(ib * tx + id * ty);
    AffineTransform r{static_cast<float>(ia), static_cast<float>(ib),  static_cast<float>(ic),
                      static_cast<float>(id), static_cast<float>(itx), static_cast<float>(ity)};
    // A value finite in double can still overflow to infinity as a float.
    for (float v : {r.a, r.b, r.c, r.d, r.tx, r.ty})
        if (!std::isfinite(v)) return std::nullopt;
    return r;
}

}  // namespace engine
