#pragma once
// Where a program reads its calendar (for Blocks, schedules, days and weeks) and its
// formatting locale. The source is shared and read at each use, never copied into a reader, so a
// live source that follows the machine's time zone reaches everyone at once. FixedCalendarSource
// always answers the same pair: seeded runs and tests.

#include <Foundation/Calendar.h>
#include <Foundation/Locale.h>

#include <utility>

namespace vossa {

class CalendarSource {
 public:
  virtual ~CalendarSource() = default;
  virtual Calendar calendar() const = 0;
  virtual Locale locale() const = 0;
};

class FixedCalendarSource final : public CalendarSource {
 public:
  FixedCalendarSource(Calendar calendar, Locale locale) : calendar_(std::move(calendar)), locale_(std::move(locale)) {}

  Calendar calendar() const override { return calendar_; }
  Locale locale() const override { return locale_; }

 private:
  Calendar calendar_;
  Locale locale_;
};

}  // namespace vossa
