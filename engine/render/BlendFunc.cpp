/*
 * Translates blend factors to GL names and from GL numbers by searching one table, so both
 * directions agree on each factor.
 */
#include "engine/render/BlendFunc.h"

namespace engine {

namespace {
struct FactorName {
    BlendFactor factor;
    int gl;
    const char* name;
};
constexpr FactorName kFactors[] = {
    {BlendFactor::Zero, 0, "ZERO"},
    {BlendFactor::One, 1, "ONE"},
    {BlendFactor::SrcColor, 0x300, "SRC_COLOR"},
    {BlendFactor::OneMinusSrcColor, 0x301, "ONE_MINUS_SRC_COLOR"},
    {BlendFactor::SrcAlpha, 0x302, "SRC_ALPHA"},
    {BlendFactor::OneMinusSrcAlpha, 0x303, "ONE_MINUS_SRC_ALPHA"},
    {BlendFactor::DstAlpha, 0x304, "DST_ALPHA"},
    {BlendFactor::OneMinusDstAlpha, 0x305, "ONE_MINUS_DST_ALPHA"},
    {BlendFactor::DstColor, 0x306, "DST_COLOR"},
    {BlendFactor::OneMinusDstColor, 0x307, "ONE_MINUS_DST_COLOR"},
};
}  // namespace

const char* glName(BlendFactor f) {
    for (const auto& e : kFactors)
        if (e.factor == f) return e.name;
    // Reached only by a value outside the enumeration, since the table has a row for each
    // enumerator.
    return "ONE";
}

std::optional<BlendFactor> blendFactorFromGL(int glEnum) {
    // A number with no row, such as 0x308, gives nullopt, leaving the fallback to the caller.
    for (const auto& e : kFactors)
        if (e.gl == glEnum) return e.factor;
    return std::nullopt;
}

}  // namespace engine
