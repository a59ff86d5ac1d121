/*
 * Represents a calendar day as plain year, month and day numbers, apart from any time of day. A
 * Calendar is needed to go from a Date to a day and back, and day arithmetic takes that round trip
 * through Date. The text form made by description() is also the JSON form, and parse() reads it
 * back.
 */
#include <DomainModel/LocalDay.h>

#include <Foundation/Hash.h>

#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <limits>
#include <vector>

namespace vossa::domain {

namespace {
namespace VOSSA_FILE {

// A piece of a day's text as a whole decimal integer with an optional leading "+"; none for
// anything else, including a number that does not fit 64 bits.
std::optional<std::int64_t> integerPiece(std::string_view piece) {
  // std::from_chars accepts no leading plus sign, so it is taken off first; a lone "+" is then
  // empty and gives none.
  if (piece.starts_with('+')) piece.remove_prefix(1);
  if (piece.empty()) return std::nullopt;
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  // The end check rejects trailing characters, so "12a" is not read as 12.
  if (error != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
  return value;
}

std::optional<int> asCalendarField(std::int64_t value) {
  // The day's numbers are 64-bit and the calendar's fields are int; a plain cast could turn an
  // out-of-range year into a wrong but plausible one.
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace VOSSA_FILE
}  // namespace

LocalDay::LocalDay(Date date, const Calendar& calendar) : year(1970), month(1), day(1) {
  using C = Calendar::Component;
  auto components = calendar.dateComponents({C::year, C::month, C::day}, date);
  // The day stays 1970-01-01 when the calendar cannot split the date.
  if (!components) return;
  year = components->year.value_or(1970);
  month = components->month.value_or(1);
  day = components->day.value_or(1);
}

Date LocalDay::start(const Calendar& calendar) const {
  auto y = VOSSA_FILE::asCalendarField(year);
  auto m = VOSSA_FILE::asCalendarField(month);
  auto d = VOSSA_FILE::asCalendarField(day);
  if (!y || !m || !d) return Date::distantPast();
  DateComponents components;
  components.year = y;
  components.month = m;
  components.day = d;
  auto date = calendar.date(components);
  if (!date) return Date::distantPast();
  // A day need not begin at midnight where clocks change, so the calendar supplies its real start.
  return calendar.startOfDay(*date).value_or(Date::distantPast());
}

LocalDay LocalDay::adding(std::int64_t days, const Calendar& calendar) const {
  Date first = start(calendar);
  // Moving from the middle of the day leaves room on both sides, so a clock change of an hour
  // cannot tip the result into a neighbouring day.
  Date noon = calendar.date(Calendar::Component::hour, 12, first).value_or(first);
  Date moved = calendar.date(Calendar::Component::day, days, noon).value_or(noon);
  return LocalDay(moved, calendar);
}

std::string LocalDay::description() const {
  // Three 64-bit numbers take at most 20 characters each, so with two dashes and the terminator 63
  // bytes are enough.
  char buffer[80];
  std::snprintf(buffer, sizeof buffer, "%04" PRId64 "-%02" PRId64 "-%02" PRId64, year, month, day);
  return buffer;
}

std::optional<LocalDay> LocalDay::parse(std::string_view text) {
  std::vector<std::int64_t> numbers;
  while (true) {
    std::size_t dash = text.find('-');
    std::string_view piece = text.substr(0, dash);
    if (!piece.empty()) {
      if (auto n = VOSSA_FILE::integerPiece(piece)) numbers.push_back(*n);
    }
    if (dash == std::string_view::npos) break;
    text.remove_prefix(dash + 1);
  }
  // "2024-03-05" gives 2024, 3 and 5, while "2024-03" gives none. Empty and non-integer pieces
  // were passed over and do not count, and month and day ranges are not checked here.
  if (numbers.size() != 3) return std::nullopt;
  return LocalDay(numbers[0], numbers[1], numbers[2]);
}

LocalDay LocalDay::fromJSON(const json::Decoder& d) {
  std::string text = d.string();
  auto day = parse(text);
  // The dereference below relies on fail() not returning.
  if (!day) d.fail("Bad day " + text);
  return *day;
}

void LocalDay::toJSON(json::Encoder& e) const { e.string(description()); }

}  // namespace vossa::domain

std::size_t std::hash<vossa::domain::LocalDay>::operator()(const vossa::domain::LocalDay& d) const noexcept {
  return vossa::hashValues(d.year, d.month, d.day);
}
