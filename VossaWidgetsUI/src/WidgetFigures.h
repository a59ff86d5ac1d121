#pragma once
// The figures a widget or control content passes on, held within their checked ranges (private to
// the module). The moment comes from a file any program of the user can write, so seconds and
// minutes are bounded before they become integers or reach a text format.

#include <VossaWidgetsUI/WidgetContent.h>

#include <Foundation/Date.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vossa::widgets::figures {

// Seconds from `now` to `end`, in 0...WidgetContent::maxSeconds; a difference that is not finite
// counts as 0.
inline double secondsLeft(Date end, Date now) {
  const double seconds = end - now;
  if (!std::isfinite(seconds) || seconds <= 0) return 0;
  return std::min(seconds, WidgetContent::maxSeconds);
}

// A count of minutes held in 0...WidgetContent::maxMinutes.
inline std::int64_t clampedMinutes(std::int64_t minutes) {
  return std::clamp<std::int64_t>(minutes, 0, WidgetContent::maxMinutes);
}

// The whole minutes of seconds left (as secondsLeft gives them), rounded up.
inline std::int64_t minutesRoundedUp(double secondsLeft) {
  return clampedMinutes(static_cast<std::int64_t>(std::ceil(secondsLeft / 60)));
}

}  // namespace vossa::widgets::figures
