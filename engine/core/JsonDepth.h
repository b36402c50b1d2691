#pragma once
// How deep a JSON text nests, found in one pass without building anything,
// so a parser that recurses or copies nested values is never handed a text
// deeper than it can take.
#include <string_view>

namespace engine {

// True when no array or object of `text` lies more than maxDepth levels deep
// (brackets inside strings do not count). Says nothing of whether the text is
// valid JSON.
bool jsonDepthWithin(std::string_view text, int maxDepth);

}  // namespace engine
