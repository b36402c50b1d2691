#pragma once
// Which target pixels a triangle covers: those whose centres lie inside it,
// decided by exact integer edge functions with a top-left rule, so triangles
// that share an edge cover each of its pixels once, with no gap. Internal to
// the renderer: a triangle draw composites its picture over these spans only.
#include <cstdint>
#include <optional>

namespace engine {

struct TriangleClip {
    // Corners in target pixels, rows down (x right, y down); null for a
    // triangle that covers no area or has a corner that is not a number.
    static std::optional<TriangleClip> make(const double (&x)[3], const double (&y)[3]);

    // The pixel box that holds every covered pixel, [x0, x1) x [y0, y1).
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Pixels covered, roughly (for sharing out the work).
    double area = 0;

    // Narrows [begin, end) to the covered columns of row y.
    void row(int y, int& begin, int& end) const;

    bool operator==(const TriangleClip&) const = default;

private:
    // Edge i covers column x of row y when a x + b y + c >= bias (in 1/256 pixel units).
    struct Edge {
        std::int64_t a = 0, b = 0, c = 0, bias = 0;
        bool operator==(const Edge&) const = default;
    };
    Edge edges_[3];
};

}  // namespace engine
