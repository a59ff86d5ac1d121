#pragma once
// Mixing of member hashes for the blocking values, fed in the order the values list their fields.

#include <Foundation/Date.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <type_traits>

namespace vossa::blocking::hashing {

template <class T>
void combine(std::size_t& seed, const T& value) {
  std::size_t h;
  if constexpr (std::is_enum_v<T>) {
    h = std::hash<std::underlying_type_t<T>>{}(static_cast<std::underlying_type_t<T>>(value));
  } else if constexpr (std::is_same_v<T, Date>) {
    double s = value.timeIntervalSinceReferenceDate();
    h = std::hash<double>{}(s == 0 ? 0.0 : s);  // -0.0 equals 0.0, so it hashes alike
  } else {
    h = std::hash<T>{}(value);
  }
  seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// An optional feeds whether it is present first, then its value.
template <class T>
void combine(std::size_t& seed, const std::optional<T>& value) {
  combine(seed, value.has_value());
  if (value) combine(seed, *value);
}

template <class... T>
std::size_t of(const T&... values) {
  std::size_t seed = 0;
  (combine(seed, values), ...);
  return seed;
}

}  // namespace vossa::blocking::hashing
