/*
 * Counts set flags for a completion check and bumps a saved counter.
 */
#include "Completion.h"

#include <limits>

#include "engine/platform/UserDefaults.h"

namespace makeover {

int countDone(const bool* flags, int first, int last) {
    int count = 0;
    // Null flags end the loop before any read, giving 0, as does first above last.
    for (int i = first; flags && i <= last; ++i) count += flags[i] ? 1 : 0;
    return count;
}

void addLevelComplet() {
    auto& defaults = engine::UserDefaults::instance();
    const int stored = defaults.getInt("LevelComplet", 0);
    const int next = stored < std::numeric_limits<int>::max() ? stored + 1 : stored;
    defaults.setInt("LevelComplet", next);
    defaults.flush();
}

}  // namespace makeover
