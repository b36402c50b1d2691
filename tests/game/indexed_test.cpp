// The checked access to the scenes' 1-based arrays.
#include <gtest/gtest.h>

#include <array>

#include "Indexed.h"

namespace {

TEST(IndexedArrays, ReadsAndWritesTheNumberedEntry) {
    int plain[4] = {};
    std::array<bool, 4> flags{};
    makeover::at(plain, 3) = 7;
    makeover::at(flags, 1) = true;
    EXPECT_EQ(plain[3], 7);
    EXPECT_TRUE(flags[1]);
    // Entry 0 stays false, so index 1 means element 1 itself and is not shifted down to element 0.
    EXPECT_FALSE(flags[0]);
}

#ifndef NDEBUG
// Element 0 of a 4-element array is not addressable, which leaves 1 to 3: 0, 4 and -1 each have to
// abort.
TEST(IndexedArraysDeathTest, AnIndexOutsideOneToNStopsADebugBuild) {
    int plain[4] = {};
    std::array<int, 4> numbered{};
    EXPECT_DEATH(makeover::at(plain, 0), "1-based index out of range");
    EXPECT_DEATH(makeover::at(plain, 4), "1-based index out of range");
    EXPECT_DEATH(makeover::at(numbered, -1), "1-based index out of range");
}
#endif

}  // namespace
