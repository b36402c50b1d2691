#include "engine/render/TriangleClip.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Corners snap to 1/256 of a pixel; a corner more than 2^20 pixels away is
// pulled in to there, which keeps every product below 2^60.
constexpr double kUnit = 256;
constexpr double kFar = 1 << 20;

std::int64_t snap(double v) {
    return std::llround(std::clamp(v, -kFar, kFar) * kUnit);
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {  // b > 0
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

}  // namespace

std::optional<TriangleClip> TriangleClip::make(const double (&x)[3], const double (&y)[3]) {
    std::int64_t px[3], py[3];
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i])) return std::nullopt;
        px[i] = snap(x[i]);
        py[i] = snap(y[i]);
    }
    const std::int64_t area2 = (px[1] - px[0]) * (py[2] - py[0]) - (py[1] - py[0]) * (px[2] - px[0]);
    if (area2 == 0) return std::nullopt;
    if (area2 < 0) std::swap(px[1], px[2]), std::swap(py[1], py[2]);

    TriangleClip t;
    const std::int64_t half = static_cast<std::int64_t>(kUnit) / 2;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        const std::int64_t dx = px[j] - px[i], dy = py[j] - py[i];
        // E(p) = dx (p.y - y_i) - dy (p.x - x_i), above 0 inside, at the pixel
        // centre (x + 1/2, y + 1/2). On the edge itself (E = 0) a pixel is
        // covered as if its centre sat a hair right and a hair further down,
        // so of two triangles on either side exactly one takes it.
        Edge& e = t.edges_[i];
        e.a = -dy * static_cast<std::int64_t>(kUnit);
        e.b = dx * static_cast<std::int64_t>(kUnit);
        e.c = dx * (half - py[i]) - dy * (half - px[i]);
        e.bias = (dy < 0 || (dy == 0 && dx > 0)) ? 0 : 1;
    }
    const auto [minX, maxX] = std::minmax({px[0], px[1], px[2]});
    const auto [minY, maxY] = std::minmax({py[0], py[1], py[2]});
    constexpr std::int64_t kUnitInt = static_cast<std::int64_t>(kUnit);
    t.x0 = static_cast<int>(floorDiv(minX, kUnitInt));
    t.y0 = static_cast<int>(floorDiv(minY, kUnitInt));
    t.x1 = static_cast<int>(floorDiv(maxX, kUnitInt)) + 1;
    t.y1 = static_cast<int>(floorDiv(maxY, kUnitInt)) + 1;
    t.area = static_cast<double>(area2 < 0 ? -area2 : area2) / (2 * kUnit * kUnit);
    return t;
}

void TriangleClip::row(int y, int& begin, int& end) const {
    std::int64_t first = begin, last = std::int64_t{end} - 1;  // inclusive
    for (const Edge& e : edges_) {
        // a x >= bias - (b y + c)
        const std::int64_t need = e.bias - (e.b * y + e.c);
        if (e.a > 0) {
            first = std::max(first, -floorDiv(-need, e.a));  // ceil(need / a)
        } else if (e.a < 0) {
            last = std::min(last, floorDiv(-need, -e.a));  // floor(need / a)
        } else if (need > 0) {
            last = first - 1;
        }
        if (first > last) break;
    }
    begin = static_cast<int>(first);
    end = static_cast<int>(std::max(first, last + 1));
}

}  // namespace engine
