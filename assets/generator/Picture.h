#pragma once
// A placeholder picture in memory, and the name hash that gives every
// placeholder its own colour and its own pitch, the same on every build.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pack {

using Bytes = std::vector<std::uint8_t>;

struct Rgb {
    std::uint8_t r, g, b;
};

struct Picture {
    int width, height;
    Bytes rgba;  // straight alpha, top row first
    Picture(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}
    std::uint8_t* at(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
    void set(int x, int y, Rgb c, std::uint8_t a) {
        auto* p = at(x, y);
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = a;
    }
};

// FNV-1a with a final mix, so names that differ by one letter land far apart.
inline std::uint32_t nameHash(const std::string& name) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}

}  // namespace pack
