// Searching forward for the next date whose wall clock matches given fields.
#include <Foundation/Calendar.h>

#include <vector>

namespace vossa {

namespace {
namespace VOSSA_FILE {

// Days looked at from the day of the start: a week holds every weekday once, plus the start's own
// day again for a time of day already passed, plus one for a matching time that a jump carries
// past midnight.
constexpr int searchDays = 9;

// The values a field may take on one day: the given one, every value when the field is free, or
// its first value.
std::vector<int> candidates(const std::optional<int>& given, bool free, int count) {
  if (given) return {*given};
  if (!free) return {0};
  std::vector<int> all(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) all[static_cast<std::size_t>(i)] = i;
  return all;
}

bool outside(const std::optional<int>& v, int low, int high) { return v && (*v < low || *v > high); }

}  // namespace VOSSA_FILE
}  // namespace

std::optional<Date> Calendar::nextDate(Date after, const DateComponents& matching) const {
  using namespace VOSSA_FILE;
  if (matching.year || matching.month || matching.weekOfYear || matching.day) return std::nullopt;
  if (!matching.weekday && !matching.hour && !matching.minute && !matching.second) return std::nullopt;
  if (outside(matching.weekday, 1, 7) || outside(matching.hour, 0, 23) || outside(matching.minute, 0, 59) ||
      outside(matching.second, 0, 59)) {
    return std::nullopt;
  }
  // A field is free (any value) when a smaller one is given; otherwise an absent one is its first.
  const bool secondGiven = matching.second.has_value();
  const bool minuteFree = secondGiven;
  const bool hourFree = secondGiven || matching.minute.has_value();
  const std::vector<int> hours = candidates(matching.hour, hourFree, 24);
  const std::vector<int> minutes = candidates(matching.minute, minuteFree, 60);
  const int second = matching.second.value_or(0);

  std::optional<Date> firstDay = startOfDay(after);
  if (!firstDay) return std::nullopt;
  for (int offset = 0; offset < searchDays; ++offset) {
    std::optional<Date> day = date(Component::day, offset, *firstDay);
    if (!day) return std::nullopt;
    if (matching.weekday && component(Component::weekday, *day) != matching.weekday) continue;
    // Wall times in increasing order give instants in non-decreasing order, so the first one after
    // the start is the answer; a repeated wall time resolves to its first occurrence only.
    for (int hour : hours) {
      for (int minute : minutes) {
        std::optional<Date> at = dateBySettingHour(hour, minute, second, *day);
        if (!at) return std::nullopt;
        if (*at > after) return at;
      }
    }
  }
  return std::nullopt;
}

}  // namespace vossa
