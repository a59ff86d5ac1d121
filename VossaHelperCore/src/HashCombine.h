#pragma once
// Mixing of member hashes for the helper's value types.

#include <cstddef>
#include <functional>

namespace vossa::helper::detail {

template <class T>
void hashCombine(std::size_t& seed, const T& value) {
  seed ^= std::hash<T>{}(value) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

}  // namespace vossa::helper::detail
