#pragma once
// One way to hash a value made of members, so that equal values hash alike everywhere.
//
//   std::size_t h = vossa::hashValues(a.name, a.start, a.count);
//   vossa::hashCombine(seed, item);  // folds one more value (or several) into a running seed
//   vossa::hashCombineRange(seed, items);  // each element, then the count
//
// Floating-point members fold -0.0 into 0.0 (they compare equal); an absent optional hashes apart
// from every present value.

#include <cstddef>
#include <functional>
#include <optional>
#include <type_traits>

namespace vossa {

template <class T>
std::size_t hashOf(const T& value);

namespace hash_detail {

inline void mix(std::size_t& seed, std::size_t h) { seed ^= h + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2); }

template <class T>
struct Hasher {
  static std::size_t of(const T& value) {
    if constexpr (std::is_floating_point_v<T>)
      return std::hash<T>{}(value == 0 ? T(0) : value);
    else
      return std::hash<T>{}(value);
  }
};

template <class T>
struct Hasher<std::optional<T>> {
  static std::size_t of(const std::optional<T>& value) {
    if (!value) return 0;
    std::size_t seed = 1;
    mix(seed, hashOf(*value));
    return seed;
  }
};

}  // namespace hash_detail

// The hash of one value (with the folding above).
template <class T>
std::size_t hashOf(const T& value) {
  return hash_detail::Hasher<T>::of(value);
}

// Folds the hashes of the values, in order, into seed.
template <class... T>
void hashCombine(std::size_t& seed, const T&... values) {
  (hash_detail::mix(seed, hashOf(values)), ...);
}

// Folds every element of a range, in order, and then its length into seed.
template <class Range>
void hashCombineRange(std::size_t& seed, const Range& range) {
  std::size_t count = 0;
  for (const auto& element : range) {
    hashCombine(seed, element);
    ++count;
  }
  hashCombine(seed, count);
}

// The hash of the values, in order.
template <class... T>
std::size_t hashValues(const T&... values) {
  std::size_t seed = 0;
  hashCombine(seed, values...);
  return seed;
}

}  // namespace vossa
