#pragma once
// Value types for 2D geometry: points, sizes, rectangles and affine transforms.
// Space conventions: origin bottom-left, y up, rotation clockwise in degrees.
#include <optional>

namespace engine {

struct Vec2 {
    float x = 0;
    float y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float px, float py) : x(px), y(py) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const;
    float distance(Vec2 o) const { return (*this - o).length(); }
    bool finite() const;
};

struct Size {
    float width = 0;
    float height = 0;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size&) const = default;
};

struct AffineTransform;

// An empty rectangle (zero width or height) contains no point and meets
// nothing; others contain their edges, and rectangles that only touch meet.
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr bool operator==(const Rect&) const = default;

    float minX() const { return origin.x; }
    float minY() const { return origin.y; }
    float maxX() const { return origin.x + size.width; }
    float maxY() const { return origin.y + size.height; }
    float midX() const { return origin.x + size.width / 2; }
    float midY() const { return origin.y + size.height / 2; }
    bool empty() const { return !(size.width > 0) || !(size.height > 0); }

    bool containsPoint(Vec2 p) const;
    bool intersectsRect(const Rect& other) const;
    // Axis-aligned hull of this rectangle under t.
    Rect transformed(const AffineTransform& t) const;
};

// Maps (x, y) to (a*x + c*y + tx, b*x + d*y + ty).
struct AffineTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr AffineTransform identity() { return {}; }
    static AffineTransform translation(float x, float y);
    static AffineTransform scaling(float sx, float sy);
    static AffineTransform rotationClockwise(float degrees);

    Vec2 apply(Vec2 p) const;
    // this applied after `inner`: (this * inner)(p) == this(inner(p)).
    AffineTransform operator*(const AffineTransform& inner) const;
    // No inverse for a singular transform (a scale of 0): callers treat it as "no hit".
    std::optional<AffineTransform> inverse() const;
    bool operator==(const AffineTransform&) const = default;
};

}  // namespace engine
