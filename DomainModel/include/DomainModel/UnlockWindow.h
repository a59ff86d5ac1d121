#pragma once
// The lengths of an unlock: 5, 10 or 15 minutes, stored as the number of minutes (see RawValue.h;
// reading 0, 1, 2 or any other number fails). UnlockWindow.default is defaultUnlockWindow.

#include <DomainModel/RawValue.h>

#include <Foundation/Date.h>

namespace vossa::domain {

enum class UnlockWindow : int { five = 5, ten = 10, fifteen = 15 };

template <>
struct RawValues<UnlockWindow> {
  static constexpr std::string_view typeName = "UnlockWindow";
  static constexpr std::array<std::pair<UnlockWindow, int>, 3> table{{
      {UnlockWindow::five, 5},
      {UnlockWindow::ten, 10},
      {UnlockWindow::fifteen, 15},
  }};
};

inline constexpr UnlockWindow defaultUnlockWindow = UnlockWindow::ten;

constexpr int minutes(UnlockWindow w) { return rawValue(w); }

// The same length in seconds: 300, 600 or 900.
constexpr TimeInterval duration(UnlockWindow w) { return static_cast<TimeInterval>(minutes(w)) * 60.0; }

}  // namespace vossa::domain
