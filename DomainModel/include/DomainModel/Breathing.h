#pragma once
// The breathing vocabulary: the style and length of a guided breathing session and the key that
// names one session.

#include <DomainModel/RawValue.h>

#include <cstddef>
#include <functional>

namespace vossa::domain {

enum class BreathStyle { calm, reset, ground };

// Stored as its number of minutes: 1, 3, 5.
enum class BreathLength : int { one = 1, three = 3, five = 5 };

template <>
struct RawValues<BreathLength> {
  static constexpr std::string_view typeName = "BreathLength";
  static constexpr std::array<std::pair<BreathLength, int>, 3> table{{
      {BreathLength::one, 1},
      {BreathLength::three, 3},
      {BreathLength::five, 5},
  }};
};

constexpr int minutes(BreathLength l) { return rawValue(l); }

// One guided breathing session: a style and a length; equal when both are equal.
struct SessionKey {
  BreathStyle style = BreathStyle::calm;
  BreathLength length = BreathLength::one;

  bool operator==(const SessionKey&) const = default;
};

}  // namespace vossa::domain

template <>
struct std::hash<vossa::domain::SessionKey> {
  std::size_t operator()(const vossa::domain::SessionKey& k) const noexcept {
    return static_cast<std::size_t>(k.style) * 31u + static_cast<std::size_t>(k.length);
  }
};
