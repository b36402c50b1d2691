#pragma once
// The value of `--default KEY=VALUE`: an integer, or a float when it has a
// point; and the whole-text number parse the command line shares with it.
#include <charconv>
#include <string>
#include <system_error>

namespace makeover {

bool parseDefaultValue(const std::string& text, int& asInt, float& asFloat, bool& isFloat);

// The whole text as a number (no sign '+', no spaces, nothing left over).
template <class T>
bool parseNumber(const std::string& text, T& out) {
    if (text.empty()) return false;
    auto res = std::from_chars(text.data(), text.data() + text.size(), out);
    return res.ec == std::errc() && res.ptr == text.data() + text.size();
}

}  // namespace makeover
