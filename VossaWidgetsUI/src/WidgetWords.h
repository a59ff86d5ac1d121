#pragma once
// The phrasing context of a widget content (private to the module): the locale, the calendar and
// the content's "now". Times of day are written in the locale and the calendar's time zone.

#include <Foundation/Calendar.h>
#include <Foundation/Date.h>
#include <Foundation/Locale.h>

#include <string>

namespace vossa::widgets {

struct Words {
  Locale locale;
  Calendar calendar;
  Date now;

  // The time of day of the date ("22:00").
  std::string time(Date date) const;
  // The date relative to now: the time alone on now's day, "Tomorrow 22:00" on the next day, the
  // abbreviated weekday and the time ("Wed 22:00") on any other day.
  std::string dayTime(Date date) const;
};

}  // namespace vossa::widgets
