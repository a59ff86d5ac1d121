#pragma once
// The two waits of a pause, shared with the breathe window and the first run: how long the
// stayed-off step shows before the stay-off is reported, and how long a completed breath rests
// before the check-in. A wait that is not above zero (zero, negative, NaN) means at once, with no
// timer. Waits are one-shot timers of the main executor without tolerance; the live executor fires
// timers that fell due during sleep at wake, so they count time asleep too.
//
// Names: init(stayOffHold:restBeforeCheckIn:) is aggregate initialisation.

#include <Foundation/Date.h>

namespace vossa::features {

struct PauseTiming {
  TimeInterval stayOffHold = 1.6;        // seconds between showing the stayed-off step and reporting it
  TimeInterval restBeforeCheckIn = 0.6;  // seconds between a completed breath and the check-in

  static const PauseTiming standard;
  static const PauseTiming immediate;

  bool operator==(const PauseTiming&) const = default;
};

inline constexpr PauseTiming PauseTiming::standard{1.6, 0.6};
inline constexpr PauseTiming PauseTiming::immediate{0, 0};

}  // namespace vossa::features
