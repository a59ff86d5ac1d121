#pragma once
// The clock of the first run's miniature menu bar: today's date (the wall date of the app model's
// moment) at the given hour and minute, written as the abbreviated weekday and the short time,
// in the environment's locale and the calendar's zone ("Mon 09:00" in en_GB). A wall time the
// day skips moves to the next valid one; a repeated one takes the first. When the calendar cannot
// place the time, the wall date itself is written.
//
// Names: clockText(hour:minute:model:) is clockText(hour, minute, model). Main thread only.

#include <string>

namespace vossa::appcore {
class AppModel;
}

namespace vossa::features {

std::string clockText(int hour, int minute, const appcore::AppModel& model);

}  // namespace vossa::features
