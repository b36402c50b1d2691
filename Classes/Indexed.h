#pragma once
// The scenes keep their arrays of nodes and flags from index 1 (index 0 stays
// unused), so that an index is the number in the node's name ("pimples[3]")
// and in the scene's tables. at() is the checked read and write: an index
// outside 1..N-1 stops a debug or sanitizer build at once, where a plain
// subscript would read past the array.
#include <array>
#include <cassert>
#include <cstddef>

namespace makeover {

template <class T, std::size_t N>
T& at(T (&array)[N], int index) {
    assert(index >= 1 && static_cast<std::size_t>(index) < N && "a 1-based index out of range");
    return array[static_cast<std::size_t>(index)];
}

template <class T, std::size_t N>
T& at(std::array<T, N>& array, int index) {
    assert(index >= 1 && static_cast<std::size_t>(index) < N && "a 1-based index out of range");
    return array[static_cast<std::size_t>(index)];
}

template <class T, std::size_t N>
const T& at(const std::array<T, N>& array, int index) {
    assert(index >= 1 && static_cast<std::size_t>(index) < N && "a 1-based index out of range");
    return array[static_cast<std::size_t>(index)];
}

}  // namespace makeover
