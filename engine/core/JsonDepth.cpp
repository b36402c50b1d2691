/*
 * Scans the text once, counting open brackets outside strings, and stops at the first one that
 * lies too deep.
 */
#include "engine/core/JsonDepth.h"

namespace engine {

bool jsonDepthWithin(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char ch : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (ch == '\\')
                escaped = true;
            else if (ch == '"')
                inString = false;
            continue;
        }
        if (ch == '"') {
            inString = true;
        } else if (ch == '[' || ch == '{') {
            // With maxDepth 2, the third bracket of "[[[" fails.
            if (++depth > maxDepth) return false;
        } else if ((ch == ']' || ch == '}') && depth > 0) {
            // Stray closing brackets never take the count below 0, which would allow deeper
            // nesting later.
            --depth;
        }
    }
    return true;
}

}  // namespace engine
