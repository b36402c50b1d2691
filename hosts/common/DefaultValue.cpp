#include "hosts/common/DefaultValue.h"

#include <cmath>

namespace makeover {

// An integer, or a float when the text has a point ("1.5", "-.5", "2.").
bool parseDefaultValue(const std::string& text, int& asInt, float& asFloat, bool& isFloat) {
    if (text.empty()) return false;
    isFloat = text.find('.') != std::string::npos;
    if (!isFloat) return parseNumber(text, asInt);
    // from_chars takes no leading '+'; neither do we, nor exponents or words like "nan".
    for (char ch : text)
        if (!(ch == '-' || ch == '.' || (ch >= '0' && ch <= '9'))) return false;
    return parseNumber(text, asFloat) && std::isfinite(asFloat);
}

}  // namespace makeover
