#pragma once
// Blend factors per drawn picture, by their GL meaning. Pictures are
// premultiplied, so the default is (ONE, ONE_MINUS_SRC_ALPHA).
#include <optional>
#include <string>

namespace engine {

enum class BlendFactor {
    Zero, One, SrcColor, OneMinusSrcColor, SrcAlpha, OneMinusSrcAlpha,
    DstAlpha, OneMinusDstAlpha, DstColor, OneMinusDstColor,
};

struct BlendFunc {
    BlendFactor src = BlendFactor::One;
    BlendFactor dst = BlendFactor::OneMinusSrcAlpha;

    static constexpr BlendFunc premultiplied() { return {BlendFactor::One, BlendFactor::OneMinusSrcAlpha}; }
    static constexpr BlendFunc erase() { return {BlendFactor::Zero, BlendFactor::OneMinusSrcAlpha}; }
    constexpr bool operator==(const BlendFunc&) const = default;
};

const char* glName(BlendFactor f);                          // "ONE_MINUS_SRC_ALPHA"
std::optional<BlendFactor> blendFactorFromGL(int glEnum);   // 0, 1, 0x0300.. as plists store them

}  // namespace engine
