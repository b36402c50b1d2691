#pragma once
// The pieces of the completion check that the spa, the makeup studio and the
// dress-up room share; each scene runs them in its own order, once per visit.
namespace makeover {

// How many of flags[first..last] are set.
int countDone(const bool* flags, int first, int last);

// "LevelComplet" + 1, written and flushed. An absent key or a stored value
// that is not a number counts as 0; the largest integer stays where it is.
void addLevelComplet();

}  // namespace makeover
