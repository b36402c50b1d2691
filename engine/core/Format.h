#pragma once
// printf-style formatting into a std::string: picture names with numbers
// ("Mackup_Thumb_hair%d.png"), node names with indices ("FrontHair[%d]").
#include <cstdarg>
#include <string>

namespace engine {

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string vformat(const char* fmt, va_list args);

}  // namespace engine
