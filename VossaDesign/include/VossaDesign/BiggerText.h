#pragma once
// The application's own text-size setting: 0 to 4 steps of 2 points each, added to every type role.

#include <algorithm>
#include <compare>

namespace vossa::design {

struct BiggerText {
  static constexpr int pointsPerStep = 2;
  static constexpr int maxSteps = 4;

  int steps = 0;

  constexpr BiggerText() = default;
  // Any integer, clamped into 0...maxSteps.
  constexpr explicit BiggerText(int steps) : steps(std::clamp(steps, 0, maxSteps)) {}

  static const BiggerText actualSize;
  static const BiggerText largest;

  constexpr int points() const { return steps * pointsPerStep; }
  constexpr bool canGrow() const { return steps < maxSteps; }
  constexpr bool canShrink() const { return steps > 0; }
  // One step up or down, staying within 0...maxSteps.
  constexpr BiggerText bigger() const { return BiggerText(steps < maxSteps ? steps + 1 : maxSteps); }
  constexpr BiggerText smaller() const { return BiggerText(steps > 0 ? steps - 1 : 0); }

  friend constexpr bool operator==(const BiggerText&, const BiggerText&) = default;
  friend constexpr auto operator<=>(const BiggerText&, const BiggerText&) = default;
};

inline constexpr BiggerText BiggerText::actualSize{0};
inline constexpr BiggerText BiggerText::largest{BiggerText::maxSteps};

}  // namespace vossa::design
