#pragma once
// The value of `--default KEY=VALUE`: an integer, or a float when it has a point.
#include <string>

namespace makeover {

bool parseDefaultValue(const std::string& text, int& asInt, float& asFloat, bool& isFloat);

}  // namespace makeover
