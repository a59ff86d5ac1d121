/*
 * Calendar arithmetic built on ICU: the public methods load a date into an ICU calendar, read or
 * change its fields, and turn the outcome back into a Date. A Calendar holds only its settings and
 * a slot number, and that number leads to the thread's own ICU object. Calendars with equal
 * settings share that object within a thread, so nothing in it may be relied on from one call to
 * the next, and each operation first loads a date or clears the fields. Failures in ICU and dates
 * outside the supported range come back as an empty optional, or as false from isDate.
 */
#include <Foundation/Calendar.h>
#include <Foundation/Locale.h>

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace vossa {

namespace {
namespace VOSSA_FILE {

const char* icuName(Calendar::Identifier id) {
  switch (id) {
    case Calendar::Identifier::gregorian: return "gregorian";
    case Calendar::Identifier::iso8601: return "iso8601";
    case Calendar::Identifier::buddhist: return "buddhist";
    case Calendar::Identifier::chinese: return "chinese";
    case Calendar::Identifier::coptic: return "coptic";
    case Calendar::Identifier::ethiopicAmeteMihret: return "ethiopic";
    case Calendar::Identifier::hebrew: return "hebrew";
    case Calendar::Identifier::indian: return "indian";
    case Calendar::Identifier::islamic: return "islamic";
    case Calendar::Identifier::islamicCivil: return "islamic-civil";
    case Calendar::Identifier::islamicTabular: return "islamic-tbla";
    case Calendar::Identifier::islamicUmmAlQura: return "islamic-umalqura";
    case Calendar::Identifier::japanese: return "japanese";
    case Calendar::Identifier::persian: return "persian";
    case Calendar::Identifier::republicOfChina: return "roc";
  }
  return "gregorian";
}

// Each distinct (calendar system, zone, first weekday) gets a small number once; every thread keeps
// its own ICU calendar per number, so an operation costs one vector index, never a construction.
using Key = std::tuple<int, std::string, int>;

// Slots are never removed or renumbered, so an index held by a Calendar or used in any thread's
// cache stays valid. The mutex is needed because all threads share this one map.
int slotFor(Calendar::Identifier id, const TimeZone& zone, int firstWeekday) {
  static std::mutex mutex;
  static std::map<Key, int> slots;
  std::lock_guard lock(mutex);
  Key key{static_cast<int>(id), zone.identifier(), firstWeekday};
  // The size is read before the insertion, so the first key gets 0 and the next new one 1. A key
  // already present keeps its old number.
  auto [it, inserted] = slots.try_emplace(std::move(key), static_cast<int>(slots.size()));
  return it->second;
}

// Returns null when ICU fails. ICU adopts the zone handed to createInstance, so it is not freed
// here.
std::unique_ptr<icu::Calendar> makeCalendar(Calendar::Identifier id, const TimeZone& zone, int firstWeekday) {
  UErrorCode status = U_ZERO_ERROR;
  std::string localeName = std::string("@calendar=") + icuName(id);
  std::unique_ptr<icu::Calendar> calendar(
      icu::Calendar::createInstance(zone.makeICUZone(), icu::Locale(localeName.c_str()), status));
  if (U_FAILURE(status) || !calendar) return nullptr;
  // Lenient mode lets out-of-range fields roll over in date(from:), and ICU honours the next-valid
  // rule for skipped times only in this mode.
  calendar->setLenient(true);
  calendar->setFirstDayOfWeek(static_cast<UCalendarDaysOfWeek>(firstWeekday));
  // ISO 8601 counts a week as week 1 only if at least four of its days fall in the new year; with
  // 1, the week holding the year's first day is week 1.
  calendar->setMinimalDaysInFirstWeek(id == Calendar::Identifier::iso8601 ? 4 : 1);
  // When clocks go back and 1:30 happens twice, this picks the earlier instant. The forward search
  // in nextDate depends on it.
  calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
  calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
  return calendar;
}

constexpr double minimumSeconds = Date::distantPast().timeIntervalSinceReferenceDate();
constexpr double maximumSeconds = Date::distantFuture().timeIntervalSinceReferenceDate();

// Both ends are exclusive, so the distant past and the distant future themselves are rejected.
bool inRange(Date d) {
  double t = d.timeIntervalSinceReferenceDate();
  return t > minimumSeconds && t < maximumSeconds;  // false for NaN
}

// Date counts seconds from the start of 2001, ICU milliseconds from 1970, so the offset is added
// before scaling. currentDate undoes the two steps in reverse.
UDate toUDate(Date d) { return (d.timeIntervalSinceReferenceDate() + Date::secondsFrom1970To2001) * 1000.0; }

// Points the calendar at the date; false when the date is out of range.
bool setDate(icu::Calendar& calendar, Date date) {
  if (!inRange(date)) return false;
  UErrorCode status = U_ZERO_ERROR;
  calendar.setTime(toUDate(date), status);
  return U_SUCCESS(status);
}

// The instant the calendar's fields name, when it is computable and in range.
std::optional<Date> currentDate(icu::Calendar& calendar) {
  UErrorCode status = U_ZERO_ERROR;
  // Setting a field reports no error, so a bad combination shows up only here, where ICU resolves
  // the pending fields into an instant.
  UDate ms = calendar.getTime(status);
  if (U_FAILURE(status) || !std::isfinite(ms)) return std::nullopt;
  Date d(ms / 1000.0 - Date::secondsFrom1970To2001);
  if (!inRange(d)) return std::nullopt;
  return d;
}

// Gives ICU's raw value. Months therefore count from 0, and callers that hand a month out must add
// 1.
std::optional<int> field(icu::Calendar& calendar, UCalendarDateFields f) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t v = calendar.get(f, status);
  if (U_FAILURE(status)) return std::nullopt;
  return v;
}

// Midnight of the day the calendar's date fields name (the next valid instant when it is skipped).
void setMidnight(icu::Calendar& calendar) {
  // These calls only record the fields; the instant is worked out at the next read or add. The
  // date fields must already be the intended ones.
  calendar.set(UCAL_HOUR_OF_DAY, 0);
  calendar.set(UCAL_MINUTE, 0);
  calendar.set(UCAL_SECOND, 0);
  calendar.set(UCAL_MILLISECOND, 0);
}

// UCAL_YEAR is the year within its era, which is why isDate compares other fields instead of using
// this mapping.
UCalendarDateFields icuField(Calendar::Component c) {
  switch (c) {
    case Calendar::Component::year: return UCAL_YEAR;
    case Calendar::Component::month: return UCAL_MONTH;
    case Calendar::Component::weekOfYear: return UCAL_WEEK_OF_YEAR;
    case Calendar::Component::day: return UCAL_DATE;
    case Calendar::Component::hour: return UCAL_HOUR_OF_DAY;
    case Calendar::Component::minute: return UCAL_MINUTE;
    case Calendar::Component::second: return UCAL_SECOND;
    case Calendar::Component::weekday: return UCAL_DAY_OF_WEEK;
  }
  return UCAL_DATE;
}

// The largest amount of each unit that can still land between the distant past and the distant
// future; larger ones give none before ICU sees them (its int32 field arithmetic would overflow).
std::int64_t addLimit(Calendar::Component c) {
  // The caller applies the limit to both signs. No limit exceeds INT32_MAX, so the later cast to
  // int32_t loses nothing.
  switch (c) {
    case Calendar::Component::year: return 10'000;
    case Calendar::Component::month: return 120'000;
    case Calendar::Component::weekOfYear: return 600'000;
    case Calendar::Component::day:
    case Calendar::Component::weekday: return 4'000'000;
    case Calendar::Component::hour: return 100'000'000;
    case Calendar::Component::minute:
    case Calendar::Component::second: return INT32_MAX;
  }
  return 0;
}

// Component values accepted by date(from:): beyond these ICU's own arithmetic could overflow, and
// no result could be in range anyway.
bool componentInBounds(const std::optional<int>& v, int limit) { return !v || (*v >= -limit && *v <= limit); }

// A field ICU cannot compute is left empty in the result and does not make the whole request fail.
void setComponent(icu::Calendar& calendar, DateComponents& out, Calendar::Component c) {
  auto v = field(calendar, icuField(c));
  if (v && c == Calendar::Component::month) *v += 1;
  switch (c) {
    case Calendar::Component::year: out.year = v; break;
    case Calendar::Component::month: out.month = v; break;
    case Calendar::Component::weekOfYear: out.weekOfYear = v; break;
    case Calendar::Component::day: out.day = v; break;
    case Calendar::Component::hour: out.hour = v; break;
    case Calendar::Component::minute: out.minute = v; break;
    case Calendar::Component::second: out.second = v; break;
    case Calendar::Component::weekday: out.weekday = v; break;
  }
}

}  // namespace VOSSA_FILE
}  // namespace


// This thread's ICU calendar for the calendar's configuration.
static icu::Calendar* icuCalendarOf(const Calendar& c, int slot) {
  thread_local std::vector<std::unique_ptr<icu::Calendar>> cache;
  if (slot < 0) return nullptr;
  // Growing the vector moves only the owning pointers, so ICU calendars handed out earlier stay
  // where they are. Slots this thread has not used remain null.
  if (static_cast<std::size_t>(slot) >= cache.size()) cache.resize(static_cast<std::size_t>(slot) + 1);
  auto& entry = cache[static_cast<std::size_t>(slot)];
  // A failed construction leaves the entry null, so the next call with this slot tries again. The
  // cache keeps ownership of what is returned.
  if (!entry) entry = VOSSA_FILE::makeCalendar(c.identifier(), c.timeZone(), c.firstWeekday());
  return entry.get();
}

Calendar::Calendar() : Calendar(Identifier::gregorian, TimeZone::utc()) {}

Calendar::Calendar(TimeZone zone) : Calendar(Identifier::gregorian, std::move(zone)) {}

// Weekdays run from 1 for Sunday to 7 for Saturday, so ISO weeks start on Monday and all others on
// Sunday until setFirstWeekday changes it.
Calendar::Calendar(Identifier identifier, TimeZone zone)
    : identifier_(identifier), zone_(std::move(zone)), firstWeekday_(identifier == Identifier::iso8601 ? 2 : 1) {
  updateSlot();
}

Calendar Calendar::current() {
  Calendar calendar(Identifier::gregorian, TimeZone::current());
  calendar.setFirstWeekday(Locale::current().firstWeekday());
  return calendar;
}

// Must run after every change to the zone or first weekday; otherwise operations would go on using
// the ICU calendar of the old settings.
void Calendar::updateSlot() { slot_ = VOSSA_FILE::slotFor(identifier_, zone_, firstWeekday_); }

void Calendar::setTimeZone(TimeZone zone) {
  zone_ = std::move(zone);
  updateSlot();
}

void Calendar::setFirstWeekday(int weekday) {
  // Wraps any integer into 1...7: 8 becomes 1, and 0 gives -1, then 6, then 7. The subtraction is
  // done in long long because the smallest int minus 1 would overflow.
  int r = static_cast<int>((static_cast<long long>(weekday) - 1) % 7);
  if (r < 0) r += 7;
  firstWeekday_ = r + 1;
  updateSlot();
}

std::optional<Date> Calendar::startOfDay(Date date) const {
  icu::Calendar* cal = icuCalendarOf(*this, slot_);
  if (!cal || !VOSSA_FILE::setDate(*cal, date)) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  cal->get(UCAL_DATE, status);  // settle the date fields before the time fields change
  if (U_FAILURE(status)) return std::nullopt;
  VOSSA_FILE::setMidnight(*cal);
  return VOSSA_FILE::currentDate(*cal);
}

std::optional<Date> Calendar::date(Component component, std::int64_t value, Date date) const {
  icu::Calendar* cal = icuCalendarOf(*this, slot_);
  if (!cal || !VOSSA_FILE::setDate(*cal, date)) return std::nullopt;
  std::int64_t limit = VOSSA_FILE::addLimit(component);
  if (value < -limit || value > limit) return std::nullopt;
  // Zero returns the date exactly as given, without a trip through milliseconds, but only after
  // the range check above.
  if (value == 0) return date;
  // Adding weekdays means adding days.
  UCalendarDateFields f = component == Component::weekday ? UCAL_DATE : VOSSA_FILE::icuField(component);
  UErrorCode status = U_ZERO_ERROR;
  // ICU pins the day when the target month is shorter: January 31 plus one month is the last day
  // of February. Days and larger units keep the wall time across a clock change, while hours and
  // smaller units add elapsed time.
  cal->add(f, static_cast<int32_t>(value), status);
  if (U_FAILURE(status)) return std::nullopt;
  return VOSSA_FILE::currentDate(*cal);
}

std::optional<Date> Calendar::date(const DateComponents& c) const {
  icu::Calendar* cal = icuCalendarOf(*this, slot_);
  if (!cal) return std::nullopt;
  constexpr int yearLimit = 100'000, fieldLimit = 10'000'000;
  if (!VOSSA_FILE::componentInBounds(c.year, yearLimit) || !VOSSA_FILE::componentInBounds(c.month, fieldLimit) ||
      !VOSSA_FILE::componentInBounds(c.weekOfYear, fieldLimit) || !VOSSA_FILE::componentInBounds(c.day, fieldLimit) ||
      !VOSSA_FILE::componentInBounds(c.hour, fieldLimit) || !VOSSA_FILE::componentInBounds(c.minute, fieldLimit) ||
      !VOSSA_FILE::componentInBounds(c.second, fieldLimit) || !VOSSA_FILE::componentInBounds(c.weekday, fieldLimit))
    return std::nullopt;
  // Removes whatever the previous operation left behind. Fields not set below then take ICU's
  // defaults, such as 1970 for a missing Gregorian year.
  cal->clear();
  if (c.year) cal->set(UCAL_YEAR, *c.year);
  // ICU months start at 0. Month 13 is passed as 12 and rolls over to January of the next year.
  if (c.month) cal->set(UCAL_MONTH, *c.month - 1);
  // A given day wins, and the week and weekday are then ignored. ICU favours the fields set last,
  // so setting them as well could override the day.
  if (c.day) {
    cal->set(UCAL_DATE, *c.day);
  } else {
    if (c.weekOfYear) cal->set(UCAL_WEEK_OF_YEAR, *c.weekOfYear);
    if (c.weekday) cal->set(UCAL_DAY_OF_WEEK, *c.weekday);
  }
  if (c.hour) cal->set(UCAL_HOUR_OF_DAY, *c.hour);
  if (c.minute) cal->set(UCAL_MINUTE, *c.minute);
  if (c.second) cal->set(UCAL_SECOND, *c.second);
  return VOSSA_FILE::currentDate(*cal);
}

std::optional<Date> Calendar::dateBySettingHour(int hour, int minute, int second, Date date) const {
  // Checked here because the lenient calendar would accept hour 24 and quietly move to the next
  // day.
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
  icu::Calendar* cal = icuCalendarOf(*this, slot_);
  if (!cal || !VOSSA_FILE::setDate(*cal, date)) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  // Settles the date fields first, as in startOfDay.
  cal->get(UCAL_DATE, status);
  if (U_FAILURE(status)) return std::nullopt;
  cal->set(UCAL_HOUR_OF_DAY, hour);
  cal->set(UCAL_MINUTE, minute);
  cal->set(UCAL_SECOND, second);
  cal->set(UCAL_MILLISECOND, 0);
  // A skipped time moves to the next valid one: where clocks jump from 2:00 to 3:00, asking for
  // 2:30 gives 3:00.
  return VOSSA_FILE::currentDate(*cal);
}

std::optional<int> Calendar::component(Component component, Date date) const {
  icu::Calendar* cal = icuCalendarOf(*this, slot_);
  if (!cal || !VOSSA_FILE::setDate(*cal, date)) return std::nullopt;
  auto v = VOSSA_FILE::field(*cal, VOSSA_FILE::icuField(component));
  if (v && component == Component::month) *v += 1;
  return v;
}

std::optional<DateComponents> Calendar::dateComponents(std::initializer_list<Component> components,
                                                       Date date) const {
  icu::Calendar* cal = icuCalendarOf(*this, slot_);
  if (!cal || !VOSSA_FILE::setDate(*cal, date)) return std::nullopt;
  DateComponents out;
  // The date is loaded once, so all the values describe the same instant. Components not asked for
  // stay empty.
  for (Component c : components) {
    VOSSA_FILE::setComponent(*cal, out, c);
  }
  return out;
}

std::optional<DateComponents> Calendar::dateComponents(std::initializer_list<Component> components, Date from,
                                                       Date to) const {
  icu::Calendar* cal = icuCalendarOf(*this, slot_);
  // The end date never passes through setDate, so its range is checked separately.
  if (!cal || !VOSSA_FILE::inRange(to) || !VOSSA_FILE::setDate(*cal, from)) return std::nullopt;
  auto wanted = [&](Component c) {
    for (Component w : components)
      if (w == c) return true;
    return false;
  };
  DateComponents out;
  const UDate target = VOSSA_FILE::toUDate(to);
  // Runs from the largest unit to the smallest whatever order the caller used, because each step
  // measures only what the larger ones left over.
  const Component order[] = {Component::year, Component::month, Component::weekOfYear, Component::day,
                             Component::hour, Component::minute, Component::second};
  for (Component c : order) {
    if (!wanted(c)) continue;
    UErrorCode status = U_ZERO_ERROR;
    // This also moves the calendar forward by n units towards the target. From January 1 to March
    // 15, month and day give 2 and 14; day alone gives 73 in a common year. The counts are
    // negative when the target is earlier.
    int32_t n = cal->fieldDifference(target, VOSSA_FILE::icuField(c), status);
    if (U_FAILURE(status)) return std::nullopt;
    switch (c) {
      case Component::year: out.year = n; break;
      case Component::month: out.month = n; break;
      case Component::weekOfYear: out.weekOfYear = n; break;
      case Component::day: out.day = n; break;
      case Component::hour: out.hour = n; break;
      case Component::minute: out.minute = n; break;
      case Component::second: out.second = n; break;
      case Component::weekday: break;
    }
  }
  return out;
}

// Finds the period's first midnight, then the first midnight of the next period; the end belongs
// to the next period.
std::optional<DateInterval> Calendar::dateInterval(Component component, Date date) const {
  icu::Calendar* cal = icuCalendarOf(*this, slot_);
  if (!cal || !VOSSA_FILE::setDate(*cal, date)) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  UCalendarDateFields step;
  int32_t amount = 1;
  switch (component) {
    case Component::day:
      cal->get(UCAL_DATE, status);
      step = UCAL_DATE;
      break;
    case Component::weekOfYear: {
      int32_t weekday = cal->get(UCAL_DAY_OF_WEEK, status);
      if (U_FAILURE(status)) return std::nullopt;
      // Goes back to the first day of the week. With Monday (2) first, a Sunday (1) gives (1 - 2 +
      // 7) % 7 = 6 days back and a Monday gives 0.
      cal->add(UCAL_DATE, -((weekday - firstWeekday_ + 7) % 7), status);
      step = UCAL_DATE;
      amount = 7;
      break;
    }
    case Component::month:
      cal->get(UCAL_DATE, status);
      cal->set(UCAL_DATE, 1);
      step = UCAL_MONTH;
      break;
    case Component::year:
      cal->get(UCAL_DATE, status);
      // Being set last, the day of the year takes precedence over the month and day already in the
      // calendar.
      cal->set(UCAL_DAY_OF_YEAR, 1);
      step = UCAL_YEAR;
      break;
    default:
      return std::nullopt;
  }
  if (U_FAILURE(status)) return std::nullopt;
  VOSSA_FILE::setMidnight(*cal);
  auto start = VOSSA_FILE::currentDate(*cal);
  if (!start) return std::nullopt;
  // Step from the first day's date fields, then go back to midnight: a first instant after a skipped
  // midnight must not carry its wall time into the next period.
  cal->add(step, amount, status);
  if (U_FAILURE(status)) return std::nullopt;
  VOSSA_FILE::setMidnight(*cal);
  auto end = VOSSA_FILE::currentDate(*cal);
  // Besides confirming that the period holds the date, this proves the start is before the end,
  // which the DateInterval constructor demands on pain of a fatal error.
  if (!end || !(*start <= date && date < *end)) return std::nullopt;
  return DateInterval(*start, *end);
}

bool Calendar::isDate(Date date, Date inSameDayAs) const {
  icu::Calendar* cal = icuCalendarOf(*this, slot_);
  if (!cal) return false;
  // Both dates go through the same ICU calendar, so the first one's values are copied out before
  // the second is loaded. An out-of-range date matches nothing, not even itself.
  auto day = [&](Date d) -> std::optional<std::tuple<int, int, int>> {
    if (!VOSSA_FILE::setDate(*cal, d)) return std::nullopt;
    auto era = VOSSA_FILE::field(*cal, UCAL_ERA), year = VOSSA_FILE::field(*cal, UCAL_EXTENDED_YEAR),
         dayOfYear = VOSSA_FILE::field(*cal, UCAL_DAY_OF_YEAR);
    if (!era || !year || !dayOfYear) return std::nullopt;
    return std::tuple{*era, *year, *dayOfYear};
  };
  auto a = day(date);
  if (!a) return false;
  auto b = day(inSameDayAs);
  return b && *a == *b;
}

}  // namespace vossa
